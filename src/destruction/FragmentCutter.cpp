#include "destruction/FragmentCutter.h"

#include <algorithm>
#include <cmath>

#include "destruction/VoxelGridQuery.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace VoxelDestruction {

bool FragmentCutter::Cut(const VoxelData& grid, float rMin, float rMax, std::vector<std::vector<int>>& out) {
  out.clear();
  // Cells are addressed from the size below; a grid that is not what its size says has none.
  if (!grid.Consistent()) {
    Engine::Log::Errorf("Voxel grid of size {}x{}x{} has {} cells; no fragments cut.", grid.Size.x, grid.Size.y,
                        grid.Size.z, grid.Blocks.size());
    return true;
  }
  VoxelData copy = grid;
  const Engine::Vector3Int s = copy.Size;
  const int cells = static_cast<int>(copy.Blocks.size());
  int seed = VoxelGridQuery::GetNext(copy);
  int loops = 0;
  while (seed != -1 && loops < cells) {
    const float r = Engine::Random::Range(rMin, rMax);
    const float r2 = r * r;
    const Engine::Vector3Int c = VoxelGridQuery::To3D(seed, s);
    std::vector<int> fragment;
    // Cells farther than r on any axis cannot join: walk the box around the seed only, in
    // index order, which lists the same cells in the same order as a walk over the grid.
    const int reach = std::isfinite(r) ? static_cast<int>(std::ceil(std::fabs(r))) : 0;
    const int z0 = std::max(0, c.z - reach), z1 = std::min(s.z - 1, c.z + reach);
    const int y0 = std::max(0, c.y - reach), y1 = std::min(s.y - 1, c.y + reach);
    const int x0 = std::max(0, c.x - reach), x1 = std::min(s.x - 1, c.x + reach);
    for (int z = z0; z <= z1; ++z)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int i = x + s.x * (y + s.y * z);
          Voxel& v = copy.Blocks[static_cast<size_t>(i)];
          if (!v.active) continue;
          const float dx = float(x - c.x), dy = float(y - c.y), dz = float(z - c.z);
          if (dx * dx + dy * dy + dz * dz <= r2) {
            fragment.push_back(i);
            v = Voxel::Empty();
          }
        }
    out.push_back(std::move(fragment));
    seed = VoxelGridQuery::GetNext(copy);
    ++loops;
  }
  if (loops >= cells && seed != -1) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace VoxelDestruction
