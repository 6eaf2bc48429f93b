#include "destruction/VoxelObjectState.h"

#include "destruction/CollapseBuilder.h"
#include "destruction/FragmentBuilder.h"

namespace VoxelDestruction {

VoxelObjectState::VoxelObjectState() = default;

// The builder is dropped before the grid, and the grid's reader writes into the builder.
VoxelObjectState::~VoxelObjectState() { grid.WaitForReaders(); }

}  // namespace VoxelDestruction
