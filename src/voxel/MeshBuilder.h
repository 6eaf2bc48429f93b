#pragma once
#include "voxel/FixedMeshBuilder.h"

namespace VoxelDestruction {

// Greedy mesher in three work items, one per axis, into a quad list. With parallel
// the items spread over the workers one at a time; without, all three run in order on one.
using MeshBuilder = FixedMeshBuilder<PerAxisItems>;

}  // namespace VoxelDestruction
