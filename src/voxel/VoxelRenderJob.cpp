#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

void VoxelRenderJob::Execute(int d) {
  thread_local GreedyMesher::Scratch mask;
  thread_local std::vector<MeshQuad> plane;
  for (int layer = -1; layer < chunkSize[d]; ++layer) {
    plane.clear();
    GreedyMesher::MeshPlane(cells, d, layer, mask, [](const MeshQuad& q) { plane.push_back(q); });
    Store(plane);
  }
}

}  // namespace VoxelDestruction
