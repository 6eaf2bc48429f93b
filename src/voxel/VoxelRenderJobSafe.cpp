#include "voxel/VoxelRenderJobSafe.h"

namespace VoxelDestruction {

void VoxelRenderJobSafe::Execute() {
  // One plane's quads at a time, straight into the lists.
  GreedyMesher::Scratch& scratch = GreedyMesher::ThreadScratch();
  const Engine::Color* palette = cells.palette ? cells.palette->data() : nullptr;
  for (int d = 0; d < 3; ++d) {
    for (int layer = -1; layer < modelSize[d]; ++layer) {
      scratch.plane.clear();
      GreedyMesher::MeshPlane(cells, d, layer, scratch, scratch.plane);
      GreedyMesher::AppendQuads(scratch.plane.data(), scratch.plane.size(), palette, vertices, triangles, uvs, colors);
    }
  }
}

}  // namespace VoxelDestruction
