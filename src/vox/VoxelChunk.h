#pragma once
#include "vox/Chunk.h"

namespace VoxReader {

// "XYZI": a model's voxels.
class VoxelChunk : public Chunk, public virtual IVoxelChunk {
 public:
  VoxelChunk(std::span<const uint8_t> data, int depth);
  const std::vector<RawVoxel>& Voxels() const override { return voxels_; }

 private:
  std::vector<RawVoxel> voxels_;
};

}  // namespace VoxReader
