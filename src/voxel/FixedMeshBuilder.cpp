/*
 * Instantiates the mesher for both work splits, matching the header's extern declarations.
 */
#include "voxel/FixedMeshBuilder.h"

namespace VoxelDestruction {

template class FixedMeshBuilder<PerAxisItems>;
template class FixedMeshBuilder<PerPlaneItems>;

}  // namespace VoxelDestruction
