/*
 * Searches a voxel grid for the nearest set cell, for neighbours and for a cutting seed, and
 * converts between flat indices and coordinates. Cells are stored with x running fastest, then y,
 * then z, and the searches rely on this layout as well as on Blocks holding exactly x * y * z
 * entries. The grid is only read, and -1 or an empty list means nothing was found.
 */
#include "destruction/VoxelGridQuery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace VoxelDestruction {

namespace {
const Engine::Vector3Int kDirections[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
}

int VoxelGridQuery::GetNearestVoxel(const VoxelData& data, const Engine::Vector3& p, float maxDistance) {
  // Written as a negated comparison so that a NaN distance is refused along with negative ones.
  if (!(maxDistance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return -1;
  // Only cells within reach can win; the rest would give -1 anyway. Walking the box around p
  // in index order keeps the lower-index-wins rule.
  const float reach = std::min(maxDistance, std::sqrt(NearestLimit2));
  const float reach2 = std::min(maxDistance * maxDistance, NearestLimit2);
  const Engine::Vector3Int& s = data.Size;
  auto lo = [&](float c) { return std::max(0, static_cast<int>(std::ceil(c - reach))); };
  auto hi = [&](float c, int n) { return std::min(n - 1, static_cast<int>(std::floor(c + reach))); };
  // The box is clipped to the grid: with p.x 4.3 and reach 2, x runs from ceil(2.3) = 3 to
  // floor(6.3) = 6. A point too far outside gives an empty range and so -1.
  const int x0 = lo(p.x), x1 = hi(p.x, s.x), y0 = lo(p.y), y1 = hi(p.y, s.y), z0 = lo(p.z), z1 = hi(p.z, s.z);
  int best = -1;
  float bestD = NearestLimit2;
  for (int z = z0; z <= z1; ++z) {
    const float dz = static_cast<float>(z) - p.z;
    for (int y = y0; y <= y1; ++y) {
      const float dy = static_cast<float>(y) - p.y;
      const float dyz = dy * dy + dz * dz;
      // The whole row is at least this far away, so it cannot beat the best cell.
      if (dyz >= bestD) continue;
      const int row = s.x * (y + s.y * z);
      for (int x = x0; x <= x1; ++x) {
        const float dx = static_cast<float>(x) - p.x;
        const float d = dx * dx + dyz;
        // The strict comparison leaves a tie with the cell found first, which has the lower index.
        if (d < bestD && data.Blocks[static_cast<size_t>(row + x)].active) {
          bestD = d;
          best = row + x;
        }
      }
    }
  }
  // The distance limit is inclusive: with maxDistance 2, a cell at squared distance 4 is still
  // accepted.
  if (best < 0 || bestD > reach2) return -1;
  return best;
}

int VoxelGridQuery::GetRandomNeighboar(const VoxelData& data, int voxel) {
  if (voxel < 0 || static_cast<size_t>(voxel) >= data.Blocks.size()) return -1;
  const Engine::Vector3Int c = To3D(voxel, data.Size);
  int d = Engine::Random::Range(0, 6);
  // Starting at 4, the order is 4, 5, 0, 1, 2, 3, so each direction is tried once.
  for (int tries = 0; tries < 6; ++tries, d = (d + 1) % 6) {
    const Engine::Vector3Int n = c + kDirections[d];
    if (!Inside(n, data.Size)) continue;
    const int i = To1D(n, data.Size);
    if (data.Blocks[static_cast<size_t>(i)].active) return i;
  }
  return -1;
}

std::vector<int> VoxelGridQuery::GetNeighborSquare(const VoxelData& data, int voxel, int size) {
  std::vector<int> out;
  if (voxel < 0 || static_cast<size_t>(voxel) >= data.Blocks.size()) return out;
  // Sizes 2 and 3 both give h = 1: three steps in x and y but two in z, so 17 offsets without the
  // centre. Size 1 gives h = 0, where the z loop never runs and the list stays empty.
  const int h = size / 2;
  const Engine::Vector3Int c = To3D(voxel, data.Size);
  for (int x = -h; x <= h; ++x)
    for (int y = -h; y <= h; ++y)
      for (int z = -h; z <= h - 1; ++z) {
        if (x == 0 && y == 0 && z == 0) continue;
        const Engine::Vector3Int n = c + Engine::Vector3Int(x, y, z);
        if (!Inside(n, data.Size)) continue;
        const int i = To1D(n, data.Size);
        if (data.Blocks[static_cast<size_t>(i)].active) out.push_back(i);
      }
  return out;
}

int VoxelGridQuery::GetNext(const VoxelData& data) {
  int best = -1;
  Engine::Vector3Int b(0);
  const Engine::Vector3Int& s = data.Size;
  size_t i = 0;
  for (int z = 0; z < s.z; ++z)
    for (int y = 0; y < s.y; ++y)
      for (int x = 0; x < s.x; ++x, ++i) {
        if (!data.Blocks[i].active) continue;
        // One smaller axis is enough, so the result need not be lowest on the others: set cells
        // (3,0,0), (2,1,0) and (5,0,1) replace each other in turn, and (5,0,1) is returned.
        if (best < 0 || x < b.x || y < b.y || z < b.z) {
          best = static_cast<int>(i);
          b = {x, y, z};
        }
      }
  return best;
}

Engine::Vector3Int VoxelGridQuery::To3D(int index, const Engine::Vector3Int& size) {
  // Guards the divisions below against an empty grid. For size (4,3,2), index 17 gives x = 1, y =
  // 4 % 3 = 1 and z = 17 / 12 = 1, which To1D turns back into 17.
  if (size.x <= 0 || size.y <= 0) return {0, 0, 0};
  return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// Walks the whole grid on each call; no count is kept between calls.
int VoxelGridQuery::CountSet(const VoxelData& data) {
  return static_cast<int>(std::count_if(data.Blocks.begin(), data.Blocks.end(), [](const Voxel& v) { return v.active; }));
}

}  // namespace VoxelDestruction
