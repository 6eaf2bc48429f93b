#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace VoxelDestruction {

// Keeps the `getCount` fragments nearest `targetPoint` in `outputIndex`, nearest first (-1 in
// unused slots). Items must run one at a time in index order: every item inserts into the
// same slots.
struct FragmentJob {
  std::vector<Engine::Vector3> positions;  // world position of each pre-cut fragment
  std::vector<int> outputIndex;            // getCount slots
  Engine::Vector3 targetPoint{0};
  int getCount = 0;

  void Execute(int index);
};

}  // namespace VoxelDestruction
