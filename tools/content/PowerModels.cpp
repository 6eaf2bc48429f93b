// The powers and the special items: the teleport port's ring, the tornado's funnel, the black
// hole, the electric orb, the tesla coil, the magic book and its circle, the robot bomb, the
// firework box and its rocket, and the e-bomb. Cells are x (width), y (depth), z (up); each
// model fills its box so the centre pivot is the box's middle.
#include <cmath>

#include "ContentModels.h"

namespace {

using Content::Writer;

enum : uint8_t {
  kCyan = 1, kCyanDeep, kViolet, kVioletDeep, kBlack, kWhite, kSteel, kSteelDark, kCopper, kCopperDark,
  kLeather, kLeatherDark, kGold, kPaper, kRed, kYellow, kGreen, kBlue, kOrange, kGlow, kGrey,
};

void Palette(Writer& w) {
  w.SetColor(kCyan, {80, 220, 255, 255});
  w.SetColor(kCyanDeep, {30, 120, 220, 255});
  w.SetColor(kViolet, {150, 70, 230, 255});
  w.SetColor(kVioletDeep, {70, 20, 120, 255});
  w.SetColor(kBlack, {14, 10, 20, 255});
  w.SetColor(kWhite, {236, 240, 250, 255});
  w.SetColor(kSteel, {156, 160, 168, 255});
  w.SetColor(kSteelDark, {80, 84, 92, 255});
  w.SetColor(kCopper, {204, 120, 60, 255});
  w.SetColor(kCopperDark, {140, 76, 36, 255});
  w.SetColor(kLeather, {120, 56, 40, 255});
  w.SetColor(kLeatherDark, {80, 34, 24, 255});
  w.SetColor(kGold, {232, 190, 60, 255});
  w.SetColor(kPaper, {240, 228, 196, 255});
  w.SetColor(kRed, {210, 40, 36, 255});
  w.SetColor(kYellow, {246, 214, 50, 255});
  w.SetColor(kGreen, {60, 190, 80, 255});
  w.SetColor(kBlue, {50, 80, 200, 255});
  w.SetColor(kOrange, {240, 130, 30, 255});
  w.SetColor(kGlow, {200, 250, 255, 255});
  w.SetColor(kGrey, {110, 110, 116, 255});
}

using Content::Radial;

template <typename F>
void Model(Writer& w, const char* name, glm::ivec3 size, F cell) {
  Content::PaintedModel(w, Palette, name, size, cell);
}

// The teleport port: an upright ring (in x and z), cyan rim, a swirl of blue inside.
void Portal(Writer& w) {
  const glm::ivec3 s(24, 3, 32);
  Model(w, "power_portal", s, [](int x, int y, int z) -> int {
    const float dx = (float(x) + 0.5f - 12) / 12, dz = (float(z) + 0.5f - 16) / 16;
    const float r = std::sqrt(dx * dx + dz * dz);
    if (r > 1) return 0;
    if (r > 0.84f) return y == 1 ? kCyan : kCyanDeep;
    if (y != 1) return 0;
    const float a = std::atan2(dz, dx) + r * 9;
    return std::sin(a * 3) > 0.2f ? kCyanDeep : (r < 0.3f ? kGlow : kBlue);
  });
}

// The tornado: a grey-white funnel, narrow at the floor, wide at the top, striped round.
void Tornado(Writer& w) {
  const glm::ivec3 s(28, 28, 48);
  Model(w, "power_tornado", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    const float outer = 2.5f + 11.5f * (float(z) / 47.0f), inner = outer - 2.2f;
    if (r > outer || r < inner) return 0;
    const float a = std::atan2(float(y) - 14, float(x) - 14) + float(z) * 0.35f;
    const float band = std::sin(a * 4);
    if (band < -0.55f) return 0;  // gaps: the wind's streaks
    return band > 0.4f ? kWhite : kGrey;
  });
}

// The black hole: a black ball with a violet glowing disc round its middle.
void BlackHole(Writer& w) {
  const glm::ivec3 s(24, 24, 12);
  Model(w, "power_black_hole", s, [s](int x, int y, int z) -> int {
    const glm::vec3 p = glm::vec3(x, y, z) + 0.5f - glm::vec3(s) * 0.5f;
    const float r = glm::length(p), flat = std::sqrt(p.x * p.x + p.y * p.y);
    if (r <= 5.5f) return kBlack;
    if (std::abs(p.z) < 0.9f && flat < 12) return flat < 8 ? kViolet : kVioletDeep;
    return 0;
  });
}

// The electric orb: a glass ball with a bright core on a steel stand.
void ElectricOrb(Writer& w) {
  const glm::ivec3 s(12, 12, 16);
  Model(w, "electric_orb", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (z < 3) return r < 5 - z ? kSteelDark : 0;
    if (z == 3) return r < 2 ? kSteel : 0;
    const glm::vec3 p = glm::vec3(x, y, z) + 0.5f - glm::vec3(6, 6, 9.5f);
    const float b = glm::length(p);
    if (b > 6) return 0;
    if (b < 2) return kGlow;
    if (b > 5.2f) return (x + y + z) % 3 == 0 ? kCyan : kCyanDeep;
    return (std::abs(p.x - p.z) < 0.6f || std::abs(p.y + p.z) < 0.6f) ? kCyan : 0;  // filaments
  });
}

// The tesla coil: a base, a copper winding up a column and a steel torus on top.
void TeslaCoil(Writer& w) {
  const glm::ivec3 s(14, 14, 40);
  Model(w, "tesla_coil", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (z < 3) return r < 7 ? kSteelDark : 0;
    if (z < 30) return r < 2.6f ? (z % 2 ? kCopper : kCopperDark) : 0;
    if (z < 32) return r < 1.5f ? kSteel : 0;
    const float dz = float(z) - 35.5f, ring = r - 4.5f;
    if (ring * ring + dz * dz <= 4.2f) return kSteel;
    return r < 1.2f && z < 38 ? kSteel : 0;
  });
}

// The magic book: a leather cover with gold corners, the pages showing at the edge.
void MagicBook(Writer& w) {
  const glm::ivec3 s(14, 18, 5);
  Model(w, "magic_book", s, [](int x, int y, int z) -> int {
    const bool corner = (x < 2 || x > 11) && (y < 2 || y > 15);
    if (z == 0 || z == 4) return corner ? kGold : ((x == 7 && y > 4 && y < 13) ? kGold : kLeather);
    if (x == 0) return kLeatherDark;  // the spine
    return x > 12 || y == 0 || y == 17 ? kPaper : kLeather;
  });
}

// The magic circle: a flat violet ring with runes.
void MagicCircle(Writer& w) {
  const glm::ivec3 s(26, 26, 1);
  Model(w, "magic_circle", s, [s](int x, int y, int) -> int {
    const float r = Radial(s, x, y);
    if (r > 13) return 0;
    if (r > 11.8f) return kViolet;
    if (r > 9.5f && r < 10.5f) return kVioletDeep;
    const float a = std::atan2(float(y) - 13, float(x) - 13);
    if (r > 10.5f && std::fmod(a * 12 / 6.2832f + 12, 1.0f) < 0.35f) return kGold;  // runes
    if (r < 6 && (std::abs(float(x) - float(y)) < 0.8f || std::abs(float(x) + float(y) - 25) < 0.8f)) return kViolet;
    return 0;
  });
}

// The robot bomb: a round body on two wheels, a red light and a fuse on top.
void RobotBomb(Writer& w) {
  const glm::ivec3 s(12, 12, 13);
  Model(w, "robot_bomb", s, [s](int x, int y, int z) -> int {
    if (z >= 11) return (x == 6 && y == 6) ? (z == 12 ? kOrange : kSteel) : 0;
    if ((x < 2 || x > 9) && z < 5) {
      const float dz = float(z) + 0.5f - 2.5f, dy = float(y) + 0.5f - 6;
      return dz * dz + dy * dy < 7 ? kBlack : 0;
    }
    if (x < 2 || x > 9) return 0;
    const glm::vec3 p = glm::vec3(x, y, z) + 0.5f - glm::vec3(6, 6, 6);
    if (glm::length(p) > 5.3f) return 0;
    if (y < 2 && z > 6 && z < 9 && (x == 4 || x == 7)) return kRed;  // the eyes
    return z % 4 == 0 ? kSteelDark : kSteel;
  });
}

// The firework box: a striped crate with rocket holes on top.
void FireworkBox(Writer& w) {
  const glm::ivec3 s(16, 16, 10);
  Model(w, "firework_box", s, [](int x, int y, int z) -> int {
    if (z == 9 && x % 5 == 2 && y % 5 == 2) return 0;
    if (z == 9) return kRed;
    return ((x + y) / 3) % 2 ? kYellow : kRed;
  });
}

// A firework rocket: a striped tube with a cone and a stick.
void FireworkRocket(Writer& w) {
  const glm::ivec3 s(3, 3, 14);
  Model(w, "firework_rocket", s, [](int x, int y, int z) -> int {
    if (z < 3) return x == 1 && y == 1 ? kLeatherDark : 0;
    if (z >= 12) return x == 1 && y == 1 ? kYellow : 0;
    return z % 3 == 0 ? kWhite : (z % 2 ? kBlue : kGreen);
  });
}

// The e-bomb: a steel canister with a blue band and an antenna dish.
void Ebomb(Writer& w) {
  const glm::ivec3 s(12, 12, 18);
  Model(w, "ebomb", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (z >= 15) return r < 1 ? kSteel : (z == 17 && r < 4 ? kSteelDark : 0);
    if (r > 5.6f) return 0;
    if (z == 0 || z == 14) return kSteelDark;
    if (z >= 6 && z <= 8) return (x + y) % 3 ? kBlue : kCyan;
    return kSteel;
  });
}

[[maybe_unused]] const bool kRegistered = [] {
  auto add = [](const char* file, void (*build)(Writer&)) { Content::Registry().push_back({file, build}); };
  add("power_portal.vox", Portal);
  add("power_tornado.vox", Tornado);
  add("power_black_hole.vox", BlackHole);
  add("electric_orb.vox", ElectricOrb);
  add("tesla_coil.vox", TeslaCoil);
  add("magic_book.vox", MagicBook);
  add("magic_circle.vox", MagicCircle);
  add("robot_bomb.vox", RobotBomb);
  add("firework_box.vox", FireworkBox);
  add("firework_rocket.vox", FireworkRocket);
  add("ebomb.vox", Ebomb);
  return true;
}();

}  // namespace
