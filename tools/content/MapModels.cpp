// The sandbox maps' own models: the warehouse's wooden crates and block walls, and the star of
// the rate-us prompt. Cells are x (width), y (depth, 0 the front), z (up). The crates and walls
// are destructible scenery, so they get fragment files.
#include <array>
#include <cmath>

#include "ContentModels.h"

namespace {

using Content::Writer;

enum : uint8_t { kPlank = 1, kPlankLight, kPlankDark, kFrame, kNail, kStencil };

// A wooden crate, 14 cells a side: a frame of dark battens on every edge, planks between them
// running across in two shades, a diagonal brace on the front and back, and a stencilled mark
// on the sides. Solid, so a hit carves into wood rather than opening a hollow box.
void Crate(Writer& w) {
  w.SetColor(kPlank, {176, 122, 70, 255});
  w.SetColor(kPlankLight, {198, 146, 88, 255});
  w.SetColor(kPlankDark, {120, 78, 42, 255});
  w.SetColor(kFrame, {104, 66, 36, 255});
  w.SetColor(kNail, {70, 70, 74, 255});
  w.SetColor(kStencil, {44, 40, 36, 255});
  constexpr int n = 14;
  const glm::ivec3 s(n, n, n);
  const int m = w.AddModel(s, Content::Fill(s, [](int x, int y, int z) -> int {
    const auto edge = [](int v) { return v <= 1 || v >= n - 2; };
    const int edges = edge(x) + edge(y) + edge(z);
    if (edges >= 2) return (x == 1 || x == n - 2) && (z == 1 || z == n - 2) ? kNail : kFrame;
    const bool front = y == 0 || y == n - 1, side = x == 0 || x == n - 1;
    // The brace from bottom-left to top-right on the front and back.
    if (front && std::abs(x - z) <= 1) return kFrame;
    // A stencilled arrow ("this way up") on the sides.
    if (side && y >= 5 && y <= 8 && z >= 4 && z <= 9 && (y == 6 || y == 7 || (z >= 8 && std::abs(y - 6.5f) <= 9 - z + 0.5f)))
      return kStencil;
    const int plank = z / 3;
    return plank % 2 ? kPlank : ((x + y) % 7 == 0 ? kPlankDark : kPlankLight);
  }));
  w.AddInstance(m, Writer::RootGroup, {0, 0, n / 2}, "crate");
}

enum : uint8_t { kMortar = 1, kBlockA, kBlockB, kBlockC, kHazardYellow, kHazardBlack };

// A wall of grey concrete blocks, 30 cells wide, 4 deep and 22 high, blocks 6 long and 3 high
// with a cell of mortar, every other course shifted by half a block; a yellow and black hazard
// band along the foot, as warehouses paint where forklifts turn.
void BlockWall(Writer& w) {
  w.SetColor(kMortar, {150, 150, 146, 255});
  w.SetColor(kBlockA, {188, 188, 184, 255});
  w.SetColor(kBlockB, {172, 174, 172, 255});
  w.SetColor(kBlockC, {200, 198, 190, 255});
  w.SetColor(kHazardYellow, {236, 190, 40, 255});
  w.SetColor(kHazardBlack, {40, 40, 44, 255});
  const glm::ivec3 s(30, 4, 22);
  const int m = w.AddModel(s, Content::Fill(s, [](int x, int, int z) -> int {
    if (z < 3) return ((x + z) / 3) % 2 ? kHazardBlack : kHazardYellow;
    const int course = (z - 3) / 4;
    if ((z - 3) % 4 == 3) return kMortar;
    const int shifted = x + (course % 2 ? 3 : 0);
    if (shifted % 7 == 6) return kMortar;
    const int block = shifted / 7 + course * 5;
    return block % 3 == 0 ? kBlockA : block % 3 == 1 ? kBlockB : kBlockC;
  }));
  w.AddInstance(m, Writer::RootGroup, {0, 0, 11}, "wall");
}

enum : uint8_t { kGold = 1, kGoldLight, kGoldDark };

// Whether (px, pz) lies inside a five-pointed star of outer radius `r` centred on the origin,
// one point straight up.
bool InStar(float px, float pz, float r) {
  std::array<glm::vec2, 10> v;
  for (int i = 0; i < 10; ++i) {
    const float a = 3.14159265f * (0.5f + 0.2f * static_cast<float>(i));
    const float len = i % 2 ? r * 0.45f : r;
    v[static_cast<size_t>(i)] = {len * std::cos(a), len * std::sin(a)};
  }
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    if ((v[i].y > pz) != (v[j].y > pz) && px < (v[j].x - v[i].x) * (pz - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  return inside;
}

// The rating star: a flat gold star, 23 cells across and 3 thick, lighter on its upper-left
// half and darker at the rim so it reads as raised.
void Star(Writer& w) {
  w.SetColor(kGold, {250, 190, 40, 255});
  w.SetColor(kGoldLight, {255, 226, 120, 255});
  w.SetColor(kGoldDark, {214, 140, 20, 255});
  constexpr int n = 23;
  const glm::ivec3 s(n, 3, n);
  const float c = n * 0.5f, r = n * 0.5f;
  const int m = w.AddModel(s, Content::Fill(s, [c, r](int x, int y, int z) -> int {
    const float px = static_cast<float>(x) + 0.5f - c, pz = static_cast<float>(z) + 0.5f - c;
    if (!InStar(px, pz, r)) return 0;
    if (!InStar(px, pz, r - 1.6f)) return kGoldDark;
    if (y == 0 && px - pz < -1.0f) return kGoldLight;
    return kGold;
  }));
  w.AddInstance(m, Writer::RootGroup, {0, 0, n / 2}, "star");
}

[[maybe_unused]] const bool kRegistered = [] {
  Content::ContentModel crate{"warehouse_crate.vox", Crate};
  crate.fragments = Content::FragmentRadii{3, 6};
  Content::Registry().push_back(std::move(crate));
  Content::ContentModel wall{"warehouse_wall.vox", BlockWall};
  wall.fragments = Content::FragmentRadii{3, 6};
  Content::Registry().push_back(std::move(wall));
  Content::Registry().push_back({"ui_star.vox", Star});
  return true;
}();

}  // namespace
