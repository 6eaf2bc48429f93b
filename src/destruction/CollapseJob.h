#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace VoxelDestruction {

// Flood fill over face-connected set cells. The result lists, for each island in the order
// found (by its lowest cell), its cells in the order reached breadth first with the
// neighbours tried +x, +y, +z, -x, -y, -z, followed by -1. A per-cell mark keeps it linear
// in the grid.
struct CollapseJob {
  std::vector<int> voxels;        // 1 for set cells, flat order
  std::vector<int> sortedVoxels;  // the result
  Engine::Vector3Int size{0};
  int left = 0;                   // set cells when the job was made

  void Execute();
};

}  // namespace VoxelDestruction
