#pragma once
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// One job doing all three axes, appending each quad's vertices and indices straight to
// growable lists, so no grid can overflow it.
struct VoxelRenderJobSafe {
  std::vector<Engine::Vector3> vertices;
  std::vector<int> triangles;
  std::vector<Engine::Vector2> uvs;
  std::vector<Engine::Color> colors;
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int modelSize{0, 0, 0};

  void Execute();
};

}  // namespace VoxelDestruction
