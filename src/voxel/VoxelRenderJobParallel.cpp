#include "voxel/VoxelRenderJobParallel.h"

namespace VoxelDestruction {

void VoxelRenderJobParallel::Execute(int k) {
  // One mask per worker thread, reused by every plane it takes.
  thread_local GreedyMesher::Mask mask;
  int axis = 0, layer = 0;
  GreedyMesher::PlaneOfItem(chunkSize, k, axis, layer);
  GreedyMesher::MeshPlane(blocks.data(), chunkSize, axis, layer, mask, [this](const MeshQuad& q) { Store(q); });
}

}  // namespace VoxelDestruction
