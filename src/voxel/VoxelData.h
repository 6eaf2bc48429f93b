#pragma once
#include <vector>

#include "voxel/Voxel.h"

namespace VoxelDestruction {

// A dense grid of cells. Cell (x, y, z) sits at flat index x + X·(y + Y·z) and occupies the
// unit cube centred on (x, y, z) in the model's space.
struct VoxelData {
  Engine::Vector3Int Size{0, 0, 0};
  std::vector<Voxel> Blocks;

  VoxelData() = default;
  // Stores both as given, without checking that they agree.
  VoxelData(Engine::Vector3Int length, std::vector<Voxel> blocks) : Size(length), Blocks(std::move(blocks)) {}

  // 1 for each active cell, 0 for each empty one, in flat order.
  std::vector<int> GetVoxels() const;

  int Index(int x, int y, int z) const { return x + Size.x * (y + Size.y * z); }
};

}  // namespace VoxelDestruction
