/*
 * Inserts one fragment index into a short list sorted by distance; the unused slots must already
 * hold -1, because index 0 only fills slot 0.
 */
#include "destruction/FragmentJob.h"

namespace VoxelDestruction {

void FragmentJob::Execute(int index) {
  if (getCount <= 0) return;
  if (index == 0) {
    outputIndex[0] = 0;
    return;
  }
  auto dist2 = [&](int i) {
    const Engine::Vector3 d = positions[static_cast<size_t>(i)] - targetPoint;
    return d.x * d.x + d.y * d.y + d.z * d.z;
  };
  const float d = dist2(index);
  for (int s = 0; s < getCount; ++s) {
    const int cur = outputIndex[static_cast<size_t>(s)];
    if (cur == -1) {
      outputIndex[static_cast<size_t>(s)] = index;
      return;
    }
    if (dist2(cur) > d) {
      // Shifts from the back so nothing is overwritten: inserting 9 into {4, 2, 7} at slot 1 gives
      // {4, 9, 2}.
      for (int k = getCount - 1; k > s; --k) outputIndex[static_cast<size_t>(k)] = outputIndex[static_cast<size_t>(k - 1)];
      outputIndex[static_cast<size_t>(s)] = index;
      return;
    }
  }
}

}  // namespace VoxelDestruction
