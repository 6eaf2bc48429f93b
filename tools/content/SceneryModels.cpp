// Destructible scenery for the sandbox and its scenarios.
#include "ContentModels.h"

namespace {
constexpr uint8_t kMortar = 1, kBrickA = 2, kBrickB = 3, kBrickC = 4;

// A brick wall 24 cells wide (x), 4 deep (y) and 17 high (z, the file's up axis): courses of
// bricks two cells high and four long, every other course shifted by half a brick, with a
// cell of mortar between them. Three brick shades so the bond reads from a distance.
int WallCell(int x, int, int z) {
  const int course = z / 3;
  if (z % 3 == 2) return kMortar;
  const int shifted = x + (course % 2 ? 2 : 0);
  if (shifted % 5 == 4) return kMortar;
  const int brick = shifted / 5 + course * 7;
  return brick % 3 == 0 ? kBrickA : brick % 3 == 1 ? kBrickB : kBrickC;
}
}  // namespace

ORVIK_CONTENT_MODEL("voxel_wall.vox") {
  w.SetColor(kMortar, {196, 190, 178, 255});
  w.SetColor(kBrickA, {168, 64, 44, 255});
  w.SetColor(kBrickB, {150, 54, 40, 255});
  w.SetColor(kBrickC, {182, 82, 56, 255});
  const glm::ivec3 size(24, 4, 17);
  const int m = w.AddModel(size, Content::Fill(size, WallCell));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 8}, "wall");
}
