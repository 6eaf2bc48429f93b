#pragma once
// Cuts a model into roughly spherical chunks, the way a model without a fragment file is cut
// when it loads (and the way voxtool writes fragment files, so both agree for one seed).
#include <vector>

#include "voxel/VoxelData.h"

namespace VoxelDestruction {

class FragmentCutter {
 public:
  // From the seed cell (VoxelGridQuery::GetNext) every still-set cell within a random radius
  // in rMin..rMax (Engine::Random) joins a fragment, in index order; then the next seed.
  // False, with nothing in `out`, when the loop ran once per cell without finishing (values
  // that never clear a cell, such as a NaN radius).
  static bool Cut(const VoxelData& grid, float rMin, float rMax, std::vector<std::vector<int>>& out);
};

}  // namespace VoxelDestruction
