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
  std::vector<TempBlock> blocks;
  Engine::Vector3Int modelSize{0, 0, 0};

  void Execute();
};

}  // namespace VoxelDestruction
