/*
 * Meshes one plane per work item, with PlaneOfItem turning index k into axis and layer.
 */
#include "voxel/VoxelRenderJobParallel.h"

namespace VoxelDestruction {

void VoxelRenderJobParallel::Execute(int k) {
  int axis = 0, layer = 0;
  GreedyMesher::PlaneOfItem(chunkSize, k, axis, layer);
  GreedyMesher::MeshLayers(cells, axis, layer, layer, quads);
}

}  // namespace VoxelDestruction
