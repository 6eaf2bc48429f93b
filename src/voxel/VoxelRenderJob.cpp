/*
 * Sweeps one whole axis per work item: 4 cells give layers -1 to 3.
 */
#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

void VoxelRenderJob::Execute(int d) { GreedyMesher::MeshLayers(cells, d, -1, chunkSize[d] - 1, quads); }

}  // namespace VoxelDestruction
