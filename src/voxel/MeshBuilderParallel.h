#pragma once
#include "voxel/FixedMeshBuilder.h"
#include "voxel/VoxelRenderJobParallel.h"

namespace VoxelDestruction {

// Greedy mesher in X + Y + Z + 3 work items, one per slice plane, into a quad list.
// With parallel the items go out in batches of 64; without, all run in order on one worker.
using MeshBuilderParallel = FixedMeshBuilder<PerPlaneItems>;

}  // namespace VoxelDestruction
