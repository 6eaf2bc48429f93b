#include "destruction/CollapseJob.h"

#include <cstdint>

namespace VoxelDestruction {

void CollapseJob::Execute() {
  sortedVoxels.clear();
  const int64_t X = size.x, Y = size.y, Z = size.z;
  const int64_t n = static_cast<int64_t>(voxels.size());
  if (X <= 0 || Y <= 0 || Z <= 0 || n != X * Y * Z || left <= 0) return;
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
  sortedVoxels.reserve(static_cast<size_t>(left) + 16);
  int64_t start = 0;
  while (true) {
    while (start < n && (voxels[static_cast<size_t>(start)] != 1 || seen[static_cast<size_t>(start)])) ++start;
    if (start >= n) break;
    const size_t head = sortedVoxels.size();
    sortedVoxels.push_back(static_cast<int>(start));
    seen[static_cast<size_t>(start)] = 1;
    for (size_t k = head; k < sortedVoxels.size(); ++k) {
      const int64_t i = sortedVoxels[k];
      const int64_t x = i % X, y = (i / X) % Y, z = i / (X * Y);
      auto visit = [&](bool inside, int64_t j) {
        if (!inside || voxels[static_cast<size_t>(j)] != 1 || seen[static_cast<size_t>(j)]) return;
        seen[static_cast<size_t>(j)] = 1;
        sortedVoxels.push_back(static_cast<int>(j));
      };
      visit(x + 1 < X, i + 1);
      visit(y + 1 < Y, i + X);
      visit(z + 1 < Z, i + X * Y);
      visit(x > 0, i - 1);
      visit(y > 0, i - X);
      visit(z > 0, i - X * Y);
    }
    sortedVoxels.push_back(-1);
  }
}

}  // namespace VoxelDestruction
