#include "voxel/VoxelRenderJobParallel.h"

namespace VoxelDestruction {

void VoxelRenderJobParallel::Execute(int k) {
  // One mask and one quad list per worker thread, reused by every plane it takes.
  thread_local GreedyMesher::Scratch mask;
  thread_local std::vector<MeshQuad> plane;
  int axis = 0, layer = 0;
  GreedyMesher::PlaneOfItem(chunkSize, k, axis, layer);
  plane.clear();
  GreedyMesher::MeshPlane(cells, axis, layer, mask, [](const MeshQuad& q) { plane.push_back(q); });
  Store(plane);
}

}  // namespace VoxelDestruction
