#pragma once
#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

// X + Y + Z + 3 work items, one per slice plane.
using VoxelRenderJobParallel = FixedQuadJob<PerPlaneItems>;

}  // namespace VoxelDestruction
