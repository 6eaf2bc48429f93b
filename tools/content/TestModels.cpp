// Small models for tests, tools and benchmarks; each shows one thing a file can hold.
#include "ContentModels.h"

namespace {
// Palette slots used below (colour index = slot).
constexpr uint8_t kGrey = 1, kRed = 2, kGreen = 3, kBlue = 4, kYellow = 5, kSkin = 6, kDark = 7;

void TestPalette(Content::Writer& w) {
  w.SetColor(kGrey, {150, 150, 150, 255});
  w.SetColor(kRed, {200, 40, 40, 255});
  w.SetColor(kGreen, {60, 170, 70, 255});
  w.SetColor(kBlue, {50, 90, 210, 255});
  w.SetColor(kYellow, {235, 200, 60, 255});
  w.SetColor(kSkin, {230, 180, 150, 255});
  w.SetColor(kDark, {40, 40, 48, 255});
}
}  // namespace

// One solid 8³ block, red top half over grey: two colours, six faces per side pair.
ORVIK_CONTENT_MODEL("test_cube.vox") {
  TestPalette(w);
  const int m = w.AddModel({8, 8, 8}, Content::Fill({8, 8, 8}, [](int, int, int z) { return z >= 4 ? kRed : kGrey; }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 4}, "cube");
}

// A 16³ ball in three height bands.
ORVIK_CONTENT_MODEL("test_sphere.vox") {
  TestPalette(w);
  const glm::ivec3 s(16, 16, 16);
  const int m = w.AddModel(s, Content::Fill(s, [&](int x, int y, int z) {
    if (!Content::InBall(s, x, y, z)) return 0;
    return z < 5 ? int(kBlue) : z < 11 ? int(kGreen) : int(kYellow);
  }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 8}, "sphere");
}

// A scene graph: a named group holding a base, a body and a head stacked up, and a second
// head outside the group (a copy of the same model).
ORVIK_CONTENT_MODEL("test_totem.vox") {
  TestPalette(w);
  w.SetVersion(200);
  const int base = w.AddModel({6, 6, 4}, Content::Fill({6, 6, 4}, [](int, int, int) { return int(kDark); }));
  const int body = w.AddModel({4, 4, 6}, Content::Fill({4, 4, 6}, [](int x, int, int) { return x < 2 ? kBlue : kRed; }));
  const int head = w.AddModel({5, 5, 5}, Content::Fill({5, 5, 5}, [](int x, int y, int z) {
    return Content::InBall({5, 5, 5}, x, y, z) ? int(kSkin) : 0;
  }));
  const int totem = w.AddGroup(Content::Writer::RootGroup, {0, 0, 0}, "totem");
  w.AddInstance(base, totem, {0, 0, 2}, "base");
  w.AddInstance(body, totem, {0, 0, 7}, "body");
  w.AddInstance(head, totem, {0, 0, 13}, "head");
  w.AddInstance(head, Content::Writer::RootGroup, {8, 0, 3}, "spare head");
}

// The old layout with no scene graph at all: read as one model at the origin.
ORVIK_CONTENT_MODEL("test_legacy.vox") {
  TestPalette(w);
  w.AddModel({4, 4, 4}, Content::Fill({4, 4, 4}, [](int x, int y, int z) { return (x + y + z) % 3 ? kGreen : kYellow; }));
}

// A one-cell-thick checkerboard: every set cell alone, more than three quads per cell.
ORVIK_CONTENT_MODEL("test_slab.vox") {
  TestPalette(w);
  const int m = w.AddModel({9, 9, 1}, Content::Fill({9, 9, 1}, [](int x, int y, int) { return (x + y) % 2 ? 0 : int(kRed); }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 0}, "slab");
}
