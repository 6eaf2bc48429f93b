#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

void VoxelRenderJob::Execute(int d) {
  thread_local GreedyMesher::Mask mask;
  GreedyMesher::MeshAxis(blocks.data(), chunkSize, d, mask, [this](const MeshQuad& q) { Store(q); });
}

}  // namespace VoxelDestruction
