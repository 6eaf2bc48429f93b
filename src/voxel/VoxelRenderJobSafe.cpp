#include "voxel/VoxelRenderJobSafe.h"

namespace VoxelDestruction {

void VoxelRenderJobSafe::Execute() {
  thread_local GreedyMesher::Scratch mask;
  for (int d = 0; d < 3; ++d) {
    GreedyMesher::MeshAxis(cells, d, mask, [this](const MeshQuad& q) {
      GreedyMesher::AppendQuad(q, vertices, triangles, uvs, colors);
    });
  }
}

}  // namespace VoxelDestruction
