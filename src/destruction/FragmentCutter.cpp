#include "destruction/FragmentCutter.h"

#include <algorithm>
#include <cmath>

#include "destruction/VoxelGridQuery.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace VoxelDestruction {

namespace {

// The cells still to cut, with what it takes to find the next seed without rescanning them.
//
// The seed rule (VoxelGridQuery::GetNext) settles on the first set cell that no later set
// cell undercuts on x or y: once the scan reaches such a cell nothing replaces it, and every
// cell before it was replaced by something after it. Later cells of the same row lie further
// along x, later rows of the same layer further along y, so in each layer only the first cell
// of some row can qualify, and the first row holding the layer's smallest x qualifies if any
// row does. That leaves, per layer, its smallest x, the first row with it and its first
// non-empty row, which change only when a row's first cell goes.
class Remaining {
 public:
  explicit Remaining(const VoxelData& grid) : s_(grid.Size) {
    if (s_.x <= 0 || s_.y <= 0 || s_.z <= 0) {
      s_ = {0, 0, 0};
      return;
    }
    const size_t cells = static_cast<size_t>(s_.x) * s_.y * s_.z;
    const size_t given = std::min(cells, grid.Blocks.size());
    set_.assign(cells, 0);
    for (size_t i = 0; i < given; ++i) set_[i] = grid.Blocks[i].active ? 1 : 0;
    rowFirst_.assign(static_cast<size_t>(s_.y) * s_.z, s_.x);
    for (size_t r = 0; r < rowFirst_.size(); ++r) rowFirst_[r] = FirstFrom(r, 0);
    minX_.resize(static_cast<size_t>(s_.z));
    minXRow_.resize(static_cast<size_t>(s_.z));
    firstRow_.resize(static_cast<size_t>(s_.z));
    stale_.assign(static_cast<size_t>(s_.z), 1);
  }

  const Engine::Vector3Int& size() const { return s_; }
  bool IsSet(int i) const { return set_[static_cast<size_t>(i)] != 0; }

  void Clear(int x, int y, int z) {
    const size_t r = static_cast<size_t>(y) + static_cast<size_t>(s_.y) * z;
    set_[static_cast<size_t>(x) + static_cast<size_t>(s_.x) * r] = 0;
    if (rowFirst_[r] != x) return;
    rowFirst_[r] = FirstFrom(r, x + 1);
    const size_t l = static_cast<size_t>(z);
    if (x == minX_[l] || (rowFirst_[r] == s_.x && y == firstRow_[l])) stale_[l] = 1;
  }

  // Same answer as VoxelGridQuery::GetNext on the cells left.
  int Next() {
    int best = -1;
    int aboveX = s_.x, aboveY = s_.y;  // smallest x and y of the layers above
    for (int z = s_.z - 1; z >= 0; --z) {
      const size_t l = static_cast<size_t>(z);
      if (stale_[l]) Refresh(l);
      if (minX_[l] == s_.x) continue;
      if (minX_[l] <= aboveX && minXRow_[l] <= aboveY) best = minX_[l] + s_.x * (minXRow_[l] + s_.y * z);
      aboveX = std::min(aboveX, minX_[l]);
      aboveY = std::min(aboveY, firstRow_[l]);
    }
    return best;
  }

 private:
  int FirstFrom(size_t row, int x) const {
    const uint8_t* p = set_.data() + row * static_cast<size_t>(s_.x);
    while (x < s_.x && !p[x]) ++x;
    return x;
  }

  void Refresh(size_t l) {
    const int* rows = rowFirst_.data() + l * static_cast<size_t>(s_.y);
    int mx = s_.x, my = s_.y, first = s_.y;
    for (int y = 0; y < s_.y; ++y) {
      if (rows[y] < mx) {
        mx = rows[y];
        my = y;
      }
      if (first == s_.y && rows[y] < s_.x) first = y;
    }
    minX_[l] = mx;
    minXRow_[l] = my;
    firstRow_[l] = first;
    stale_[l] = 0;
  }

  Engine::Vector3Int s_;
  std::vector<uint8_t> set_;
  std::vector<int> rowFirst_;  // per row (y + Y·z): x of its first set cell, X when none
  std::vector<int> minX_;      // per layer: smallest x of a set cell, X when empty
  std::vector<int> minXRow_;   // per layer: first row starting at that x
  std::vector<int> firstRow_;  // per layer: first row with a set cell, Y when empty
  std::vector<uint8_t> stale_;
};

}  // namespace

bool FragmentCutter::Cut(const VoxelData& grid, float rMin, float rMax, std::vector<std::vector<int>>& out) {
  out.clear();
  // Cells are addressed from the size below; a grid that is not what its size says has none.
  if (!grid.Consistent()) {
    Engine::Log::Errorf("Voxel grid of size {}x{}x{} has {} cells; no fragments cut.", grid.Size.x, grid.Size.y,
                        grid.Size.z, grid.Blocks.size());
    return true;
  }
  Remaining left(grid);
  const Engine::Vector3Int s = left.size();
  const int cells = static_cast<int>(grid.Blocks.size());
  int seed = left.Next();
  int loops = 0;
  while (seed != -1 && loops < cells) {
    const float r = Engine::Random::Range(rMin, rMax);
    const float r2 = r * r;
    const Engine::Vector3Int c = VoxelGridQuery::To3D(seed, s);
    std::vector<int> fragment;
    // Cells farther than r on any axis cannot join: walk the box around the seed only, in
    // index order, which lists the same cells in the same order as a walk over the grid.
    // The squared distances are small integers, exact in float.
    const int reach = std::isfinite(r) ? static_cast<int>(std::ceil(std::fabs(r))) : 0;
    const int z0 = std::max(0, c.z - reach), z1 = std::min(s.z - 1, c.z + reach);
    const int y0 = std::max(0, c.y - reach), y1 = std::min(s.y - 1, c.y + reach);
    const int x0 = std::max(0, c.x - reach), x1 = std::min(s.x - 1, c.x + reach);
    for (int z = z0; z <= z1; ++z) {
      const float dz = float(z - c.z);
      for (int y = y0; y <= y1; ++y) {
        const float dy = float(y - c.y);
        if (dy * dy + dz * dz > r2) continue;
        const int row = s.x * (y + s.y * z);
        for (int x = x0; x <= x1; ++x) {
          if (!left.IsSet(row + x)) continue;
          const float dx = float(x - c.x);
          if (dx * dx + dy * dy + dz * dz <= r2) {
            fragment.push_back(row + x);
            left.Clear(x, y, z);
          }
        }
      }
    }
    // A radius that takes nothing (NaN) leaves the grid and so the seed as they were.
    const bool took = !fragment.empty();
    out.push_back(std::move(fragment));
    if (took) seed = left.Next();
    ++loops;
  }
  // As many passes as cells counts as a run-away cut, even when the last pass emptied the grid.
  if (loops >= cells) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace VoxelDestruction
