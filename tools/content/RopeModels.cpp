// The ropes: a coil of rope for the tied rope's icon, and the steel hook that ends a hanging
// rope. Cells are x (width), y (depth), z (up); each model fills its box so the centre pivot is
// the box's middle.
#include <cmath>

#include "ContentModels.h"

namespace {

using Content::Writer;

enum : uint8_t { kRope = 1, kRopeDark, kSteel, kSteelDark };

void Palette(Writer& w) {
  w.SetColor(kRope, {176, 128, 76, 255});
  w.SetColor(kRopeDark, {118, 82, 46, 255});
  w.SetColor(kSteel, {170, 174, 182, 255});
  w.SetColor(kSteelDark, {86, 90, 98, 255});
}

template <typename F>
void Model(Writer& w, const char* name, glm::ivec3 size, F cell) {
  Content::PaintedModel(w, Palette, name, size, cell);
}

// Three turns of rope lying on each other, its twist shown as a stripe round each turn.
void Coil(Writer& w) {
  const glm::ivec3 s(24, 24, 12);
  Model(w, "rope_coil", s, [s](int x, int y, int z) -> int {
    const float r = Content::Radial(s, x, y);
    const float turn = 8.5f - 0.6f * float(z / 4);
    const float dz = float(z % 4) + 0.5f - 2.0f, dr = r - turn;
    if (dr * dr + dz * dz > 2.6f * 2.6f * 0.5f) return 0;
    const float a = std::atan2(float(y) + 0.5f - 12, float(x) + 0.5f - 12);
    return std::sin(a * 14 + dz * 1.6f) > 0 ? kRope : kRopeDark;
  });
}

// A cargo hook: an eye on top, a shank, and the curved hook open to one side.
void Hook(Writer& w) {
  const glm::ivec3 s(10, 3, 16);
  Model(w, "rope_hook", s, [](int x, int y, int z) -> int {
    if (y != 1 && !(y == 0 && z < 8)) return 0;
    const auto ring = [&](float cx, float cz, float ro, float ri) {
      const float dx = float(x) + 0.5f - cx, dz = float(z) + 0.5f - cz;
      const float d = std::sqrt(dx * dx + dz * dz);
      return d <= ro && d >= ri;
    };
    if (ring(5, 13.5f, 2.5f, 1.2f)) return kSteel;                       // the eye
    if (x >= 4 && x <= 5 && z >= 7 && z <= 11) return kSteelDark;         // the shank
    if (ring(5, 4.5f, 4.5f, 2.6f) && !(float(x) > 5.5f && z >= 4)) return kSteel;  // the hook
    return 0;
  });
}

[[maybe_unused]] const bool kRegistered = [] {
  Content::Registry().push_back({"rope_coil.vox", Coil});
  Content::Registry().push_back({"rope_hook.vox", Hook});
  return true;
}();

}  // namespace
