/*
 * Takes the voxel records as a view at construction and decodes them on first request.
 */
#include "vox/VoxelChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

VoxelChunk::VoxelChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : Chunk(data, depth, owner) {
  FormatParser p(Content());
  const int64_t count = p.ParseInt32();
  // The product is 64-bit, so 2147483647 voxels ask for 8589934588 bytes without overflow.
  if (count > 0) p.Require(count * 4, "the voxel list");
  else p.Require(count, "voxel count");
  records_ = p.ParseSpan(count * 4);
}

const std::vector<RawVoxel>& VoxelChunk::Voxels() const {
  // Concurrent first callers wait here for a single decode.
  std::call_once(decoded_, [&] {
    FormatParser p(records_);
    voxels_ = p.ParseRawVoxels(static_cast<int64_t>(Count()));
  });
  return voxels_;
}

}  // namespace VoxReader
