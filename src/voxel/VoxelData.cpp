/*
 * Counts the cells of a grid size with overflow checks, and lists which cells are active.
 */
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

int64_t VoxelData::CellCount(Engine::Vector3Int size, int64_t limit) {
  // Tested first, because two negative axes would multiply to a positive count: -2 * -3 * 1 is 6.
  if (size.x < 0 || size.y < 0 || size.z < 0) return -1;
  int64_t n = 1;
  for (int a = 0; a < 3; ++a)
    if (__builtin_mul_overflow(n, int64_t(size[a]), &n) || n > limit) return -1;
  return n;
}

std::vector<int> VoxelData::GetVoxels() const {
  std::vector<int> out(Blocks.size());
  for (size_t i = 0; i < Blocks.size(); ++i) out[i] = Blocks[i].active ? 1 : 0;
  return out;
}

}  // namespace VoxelDestruction
