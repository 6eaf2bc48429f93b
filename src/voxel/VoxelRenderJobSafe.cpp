#include "voxel/VoxelRenderJobSafe.h"

#include <algorithm>

namespace VoxelDestruction {

void VoxelRenderJobSafe::Execute() {
  // One plane's quads at a time, straight into the lists.
  GreedyMesher::Scratch& scratch = GreedyMesher::ThreadScratch();
  const Engine::Color* palette = cells.palette ? cells.palette->data() : nullptr;
  // The sweep covers what was culled: a grid the cull refused (its size is not its cells) has
  // no layers, however large the size it claims.
  const Engine::Vector3Int culled = cells.size();
  for (int d = 0; d < 3; ++d) {
    for (int layer = -1; layer < std::min(modelSize[d], culled[d]); ++layer) {
      scratch.plane.clear();
      GreedyMesher::MeshPlane(cells, d, layer, scratch, scratch.plane);
      GreedyMesher::AppendQuads(scratch.plane.data(), scratch.plane.size(), palette, vertices, triangles, uvs, colors);
    }
  }
}

}  // namespace VoxelDestruction
