// The explosives: grenade, contact bomb, TNT barrel, landmine, C4 and its detonator, timed bomb,
// the bomb drone and the bomb it drops. Cells are x (width), y (depth, 0 the front), z (up);
// each model fills its box to all six sides so the centre pivot is the box's middle, which is
// where the item's collider sits. Every model gets fragment files, so a template may make any
// of them destructible.
#include <cmath>

#include "ContentModels.h"

namespace {

using Content::Writer;

// Palette slots shared by every explosive (colour index = slot).
enum : uint8_t {
  kOlive = 1, kOliveDark, kSteel, kSteelDark, kBlack, kRed, kRedDark, kYellow, kTan, kTanDark,
  kWire, kGlowRed, kGlowGreen, kWhite, kOrange, kBlue,
};

void Palette(Writer& w) {
  w.SetColor(kOlive, {92, 104, 52, 255});
  w.SetColor(kOliveDark, {62, 72, 36, 255});
  w.SetColor(kSteel, {150, 152, 156, 255});
  w.SetColor(kSteelDark, {88, 90, 96, 255});
  w.SetColor(kBlack, {34, 34, 38, 255});
  w.SetColor(kRed, {196, 38, 30, 255});
  w.SetColor(kRedDark, {132, 24, 20, 255});
  w.SetColor(kYellow, {236, 196, 44, 255});
  w.SetColor(kTan, {200, 176, 128, 255});
  w.SetColor(kTanDark, {160, 136, 96, 255});
  w.SetColor(kWire, {40, 120, 200, 255});
  w.SetColor(kGlowRed, {255, 60, 40, 255});
  w.SetColor(kGlowGreen, {80, 255, 120, 255});
  w.SetColor(kWhite, {236, 236, 230, 255});
  w.SetColor(kOrange, {232, 120, 30, 255});
  w.SetColor(kBlue, {44, 66, 110, 255});
}

using Content::Radial;

template <typename F>
void Model(Writer& w, const char* name, glm::ivec3 size, F cell) {
  Content::PaintedModel(w, Palette, name, size, cell);
}

// A hand grenade: a ribbed olive egg, the fuse head, the lever down one side and the pin ring.
void Grenade(Writer& w) {
  const glm::ivec3 s(8, 8, 12);
  Model(w, "grenade", s, [s](int x, int y, int z) -> int {
    if (z < 9) {
      if (!Content::InBall({8, 8, 9}, x, y, z)) return 0;
      const bool groove = z % 3 == 0 || (x + y) % 4 == 0;
      return groove ? kOliveDark : kOlive;
    }
    const float r = Radial(s, x, y);
    if (z == 9 && r < 2.2f) return kSteelDark;
    if (z == 10 && r < 1.6f) return kSteel;
    if (z == 11 && x >= 3 && x <= 6 && y == 3) return x == 6 ? kSteelDark : kSteel;  // the lever's top
    if (z == 10 && x == 6 && y == 3) return kSteel;
    if (z == 11 && x == 1 && y >= 2 && y <= 5) return kYellow;                     // the pin ring
    if (z == 10 && x == 1 && (y == 2 || y == 5)) return kYellow;
    if (z == 9 && x == 7 && y == 3) return kSteel;  // the lever along the body
    return 0;
  });
}

// A contact bomb: a black ball with red-tipped contact horns all round.
void ContactBomb(Writer& w) {
  const glm::ivec3 s(11, 11, 11);
  Model(w, "contact_bomb", s, [s](int x, int y, int z) -> int {
    const glm::vec3 c = glm::vec3(s) * 0.5f, p = glm::vec3(x, y, z) + 0.5f - c;
    const float r = glm::length(p);
    if (r <= 4.2f) return (std::abs(p.z) < 0.6f) ? kSteelDark : kBlack;
    // Horns along the six axes.
    const int ax = std::abs(x - 5), ay = std::abs(y - 5), az = std::abs(z - 5);
    const int along = (ax > 0) + (ay > 0) + (az > 0);
    if (along == 1 && r <= 5.6f) return r > 4.9f ? kRed : kSteel;
    return 0;
  });
}

// A TNT barrel: a red drum with dark hoops, a yellow band and a black "TNT" mark front and back.
void TntBarrel(Writer& w) {
  const glm::ivec3 s(12, 12, 16);
  Model(w, "tnt_barrel", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (r > 6.0f) return 0;
    if (z == 0 || z == 15) return r < 4.5f ? kRedDark : kSteelDark;
    if (z == 2 || z == 13) return kSteelDark;
    if (z >= 6 && z <= 9) {
      // "TNT", three letters of 3x4 cells, on the outermost cells toward the front and the back.
      const bool front = Radial(s, x, y - 1) > 6.0f, back = Radial(s, x, y + 1) > 6.0f;
      const int lx = front ? x : back ? 10 - x : -1, row = 9 - z;
      if (lx >= 0 && lx <= 10 && lx % 4 < 3) {
        const int letter = lx / 4, col = lx % 4;
        const bool ink = letter == 1 ? (col != 1 || row == 1) : (row == 0 || col == 1);
        if (ink) return kBlack;
      }
      return kYellow;
    }
    return (x + z) % 5 == 0 ? kRedDark : kRed;
  });
}

// A landmine: a flat olive disc with a raised steel pressure plate and a red arming dot.
void Landmine(Writer& w) {
  const glm::ivec3 s(14, 14, 4);
  Model(w, "landmine", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (z <= 1) return r <= 7.0f ? (r > 6.0f ? kOliveDark : kOlive) : 0;
    if (z == 2) return r <= 4.0f ? kSteelDark : (r <= 6.0f ? kOliveDark : 0);
    if (z == 3) {
      if (r <= 3.0f) return (x == 7 && y == 7) ? kGlowRed : kSteel;
      return 0;
    }
    return 0;
  });
}

// C4: two tan blocks strapped together with a detonator box, its wires and a green light.
void C4(Writer& w) {
  const glm::ivec3 s(12, 6, 5);
  Model(w, "c4", s, [](int x, int y, int z) -> int {
    if (z <= 2) {
      if (x == 3 || x == 8) return kBlack;  // the straps
      return (y == 0 && z == 1 && x % 2) ? kTanDark : (x < 6 ? kTan : kTanDark);
    }
    if (x >= 4 && x <= 7 && y >= 1 && y <= 4) {
      if (z == 3) return kBlack;
      if (x == 5 && y == 1) return kGlowGreen;
      if (x == 6 && y == 1) return kGlowRed;
      return kSteelDark;
    }
    if (z == 3 && (y == 2 || y == 3) && (x == 2 || x == 9)) return y == 2 ? kRed : kWire;
    return 0;
  });
}

// The C4's detonator: a hand-held box with a red button on top and an antenna.
void C4Remote(Writer& w) {
  const glm::ivec3 s(5, 4, 10);
  Model(w, "c4_remote", s, [](int x, int y, int z) -> int {
    if (z <= 5) {
      if (z == 5 && x >= 1 && x <= 2 && y >= 1 && y <= 2) return kRed;
      if (z == 5) return (x == 4 || y == 3) ? kBlack : 0;
      if (y == 0 && z == 3 && x >= 1 && x <= 3) return kGlowGreen;
      return kBlack;
    }
    if (x == 4 && y == 3) return z == 9 ? kRed : kSteel;  // the antenna
    return 0;
  });
}

// A timed bomb: three red sticks of dynamite taped together under an alarm clock.
void TimedBomb(Writer& w) {
  const glm::ivec3 s(11, 5, 9);
  Model(w, "timed_bomb", s, [](int x, int y, int z) -> int {
    const int stick = x / 4, sx = x % 4;
    if (sx < 3 && stick < 3) {
      const float dx = float(sx) - 1.0f, dy = float(y) - 2.0f;
      if (dx * dx + dy * dy <= 2.3f) {
        if (z == 2 || z == 6) return kBlack;  // the tape
        if (y >= 1 && y <= 3 && z == 8 && sx == 1) return kTan;
        return (z + stick) % 4 == 0 ? kRedDark : kRed;
      }
    }
    // The clock face on the front.
    if (y == 0 && x >= 3 && x <= 7 && z >= 3 && z <= 6) {
      if (z == 5 && x >= 4 && x <= 6) return kGlowRed;
      return x == 3 || x == 7 || z == 3 || z == 6 ? kSteelDark : kWhite;
    }
    return 0;
  });
}

// The bomb drone: a dark body, four arms with orange-tipped rotors and a bomb clamp below.
void BombDrone(Writer& w) {
  const glm::ivec3 s(18, 18, 5);
  Model(w, "bomb_drone", s, [](int x, int y, int z) -> int {
    const int cx = x - 9, cy = y - 9;
    const int ax = cx < 0 ? -cx - 1 : cx, ay = cy < 0 ? -cy - 1 : cy;  // distance from the middle
    // The rotors: discs at the four corners, on top.
    for (int corner = 0; corner < 4; ++corner) {
      const float rx = float(x) + 0.5f - (corner & 1 ? 14.5f : 3.5f);
      const float ry = float(y) + 0.5f - (corner & 2 ? 14.5f : 3.5f);
      const float r = std::sqrt(rx * rx + ry * ry);
      if (z == 4 && r <= 3.4f) return r <= 0.8f ? kSteelDark : (r > 2.6f ? kOrange : kSteel);
      if (z == 3 && r <= 0.8f) return kSteelDark;
    }
    // The arms: diagonals from the body to the rotors.
    if (z == 2 && std::abs(ax - ay) <= 0 && ax <= 6) return kBlack;
    if (ax <= 2 && ay <= 2) {
      if (z >= 1 && z <= 3) return (z == 3 && ay == 2 && cy < 0) ? kGlowRed : kBlue;
      if (z == 0 && ax <= 1 && ay <= 1) return kSteelDark;  // the clamp
    }
    return 0;
  });
}

// The drone's bomb: a small finned black bomb, nose down.
void DroneBomb(Writer& w) {
  const glm::ivec3 s(5, 5, 8);
  Model(w, "drone_bomb", s, [s](int x, int y, int z) -> int {
    const float r = Radial(s, x, y);
    if (z >= 6) return (x == 2 || y == 2) ? kSteelDark : 0;  // the fins
    if (z == 0) return r <= 1.0f ? kRed : 0;
    return r <= 2.3f ? (z == 4 ? kYellow : kBlack) : 0;
  });
}

void Register(const char* file, void (*build)(Writer&)) {
  Content::ContentModel model{file, build};
  model.fragments = Content::FragmentRadii{1.5f, 3.0f};
  Content::Registry().push_back(std::move(model));
}

[[maybe_unused]] const bool kRegistered = [] {
  Register("grenade.vox", Grenade);
  Register("contact_bomb.vox", ContactBomb);
  Register("tnt_barrel.vox", TntBarrel);
  Register("landmine.vox", Landmine);
  Register("c4.vox", C4);
  Register("c4_remote.vox", C4Remote);
  Register("timed_bomb.vox", TimedBomb);
  Register("bomb_drone.vox", BombDrone);
  Register("drone_bomb.vox", DroneBomb);
  return true;
}();

}  // namespace
