/*
 * Splits the set cells into islands, using the result list itself as the breadth-first queue.
 */
#include "destruction/CollapseJob.h"

#include <cstdint>

namespace VoxelDestruction {

void CollapseJob::Execute() {
  sortedVoxels.clear();
  const int64_t X = size.x, Y = size.y, Z = size.z;
  const int64_t n = static_cast<int64_t>(voxels.size());
  // A size that disagrees with the flags gives an empty result; the upper limit lets cell indices
  // fit in 32 bits below.
  if (X <= 0 || Y <= 0 || Z <= 0 || n != X * Y * Z || left <= 0 || n > INT32_MAX) return;
  // One byte per cell: 0 empty, 1 set and not yet reached, 2 reached. A quarter of the flags'
  // size, and one read per neighbour instead of two.
  std::vector<uint8_t> state(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) state[static_cast<size_t>(i)] = voxels[static_cast<size_t>(i)] == 1 ? 1 : 0;
  // The list also takes one -1 per island, so it may still grow past this.
  sortedVoxels.reserve(static_cast<size_t>(left) + 64);
  const int32_t x1 = static_cast<int32_t>(X), xy = static_cast<int32_t>(X * Y), y1 = static_cast<int32_t>(Y),
                z1 = static_cast<int32_t>(Z);
  uint8_t* s = state.data();
  int32_t start = 0;
  const int32_t cells = static_cast<int32_t>(n);
  while (true) {
    while (start < cells && s[start] != 1) ++start;
    if (start >= cells) break;
    const size_t head = sortedVoxels.size();
    sortedVoxels.push_back(start);
    s[start] = 2;
    // The size is read again on every pass because the body appends; the loop ends when the island
    // has no unvisited neighbours left.
    for (size_t k = head; k < sortedVoxels.size(); ++k) {
      const int32_t i = sortedVoxels[k];
      // For size 4x3x2, cell 17 gives x = 1, y = 4 % 3 = 1, z = 17 / 12 = 1.
      const int32_t x = i % x1, y = (i / x1) % y1, z = i / xy;
      // Cells are marked when queued, not when visited, so two neighbours cannot queue the same
      // one. The range test keeps i + 1 from wrapping into the next row.
      if (x + 1 < x1 && s[i + 1] == 1) { s[i + 1] = 2; sortedVoxels.push_back(i + 1); }
      if (y + 1 < y1 && s[i + x1] == 1) { s[i + x1] = 2; sortedVoxels.push_back(i + x1); }
      if (z + 1 < z1 && s[i + xy] == 1) { s[i + xy] = 2; sortedVoxels.push_back(i + xy); }
      if (x > 0 && s[i - 1] == 1) { s[i - 1] = 2; sortedVoxels.push_back(i - 1); }
      if (y > 0 && s[i - x1] == 1) { s[i - x1] = 2; sortedVoxels.push_back(i - x1); }
      if (z > 0 && s[i - xy] == 1) { s[i - xy] = 2; sortedVoxels.push_back(i - xy); }
    }
    sortedVoxels.push_back(-1);
  }
}

}  // namespace VoxelDestruction
