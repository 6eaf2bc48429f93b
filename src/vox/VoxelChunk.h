#pragma once
#include <mutex>

#include "vox/Chunk.h"

namespace VoxReader {

// "XYZI": a model's voxels. The records are read where they lie in the file; the RawVoxel
// array is made only when asked for.
class VoxelChunk : public Chunk, public virtual IVoxelChunk {
 public:
  VoxelChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  const std::vector<RawVoxel>& Voxels() const override;
  // The records as stored: four bytes x, y, z, colour index each.
  std::span<const uint8_t> Records() const { return records_; }
  size_t Count() const { return records_.size() / 4; }

 private:
  std::span<const uint8_t> records_;
  mutable std::once_flag decoded_;
  mutable std::vector<RawVoxel> voxels_;
};

}  // namespace VoxReader
