/*
 * Formats a face record as readable text, with colour channels to three decimals: 0.5 prints as
 * 0.500.
 */
#include "voxel/TempBlock.h"

#include <fmt/format.h>

namespace VoxelDestruction {

std::string TempBlock::ToString() const {
  return fmt::format("Color: RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f}), Active: {}, Normal: {}", color.r, color.g,
                     color.b, color.a, active, normal);
}

}  // namespace VoxelDestruction
