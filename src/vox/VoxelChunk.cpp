#include "vox/VoxelChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

VoxelChunk::VoxelChunk(std::span<const uint8_t> data, int depth) : Chunk(data, depth) {
  FormatParser p(Content());
  const int64_t count = p.ParseInt32();
  voxels_ = p.ParseRawVoxels(count);
}

}  // namespace VoxReader
