#include "voxel/VoxelData.h"

namespace VoxelDestruction {

std::vector<int> VoxelData::GetVoxels() const {
  std::vector<int> out(Blocks.size());
  for (size_t i = 0; i < Blocks.size(); ++i) out[i] = Blocks[i].active ? 1 : 0;
  return out;
}

}  // namespace VoxelDestruction
