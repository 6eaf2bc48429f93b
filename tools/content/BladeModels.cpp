// Blades and machines. A blade's file lies along y (grip at y 0, tip at the far end), its
// blade's width along z (edge down) and its thickness along x, so the item, turned a quarter
// about the vertical as every item is when picked up, shows its flat to the camera and points
// across the screen. Machines are built the same way round: y across the screen, z up, x
// toward the camera. Moving parts (saw disc, press head, fan rotor) are files of their own.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ContentModels.h"

namespace {

using Content::Writer;
using glm::ivec3;

// Palette slots shared by every file here.
enum Slot : uint8_t {
  kSteel = 1,
  kSteelLight,  // the ground edge
  kSteelDark,   // spine, fuller
  kWood,
  kWoodDark,
  kBrass,
  kBlack,
  kWrapWhite,
  kEmber,       // the flaming blade: core, edge, fuller
  kEmberEdge,
  kEmberDark,
  kAcid,        // the acid blade
  kAcidEdge,
  kAcidDark,
  kLeather,
  kYellow,      // machine paint and hazard stripes
  kRed,
  kRedDark,
  kGrey,
  kGreyDark,
  kChrome,
  kBlue,
  kBlueDark,
};

void Palette(Writer& w) {
  w.SetColor(kSteel, {184, 190, 198, 255});
  w.SetColor(kSteelLight, {236, 240, 246, 255});
  w.SetColor(kSteelDark, {118, 124, 134, 255});
  w.SetColor(kWood, {132, 84, 46, 255});
  w.SetColor(kWoodDark, {86, 52, 28, 255});
  w.SetColor(kBrass, {206, 164, 64, 255});
  w.SetColor(kBlack, {30, 30, 34, 255});
  w.SetColor(kWrapWhite, {222, 216, 200, 255});
  w.SetColor(kEmber, {240, 104, 28, 255});
  w.SetColor(kEmberEdge, {255, 214, 90, 255});
  w.SetColor(kEmberDark, {160, 34, 14, 255});
  w.SetColor(kAcid, {112, 214, 58, 255});
  w.SetColor(kAcidEdge, {206, 255, 128, 255});
  w.SetColor(kAcidDark, {38, 116, 32, 255});
  w.SetColor(kLeather, {92, 34, 26, 255});
  w.SetColor(kYellow, {244, 190, 34, 255});
  w.SetColor(kRed, {196, 46, 36, 255});
  w.SetColor(kRedDark, {128, 28, 24, 255});
  w.SetColor(kGrey, {120, 124, 130, 255});
  w.SetColor(kGreyDark, {64, 66, 72, 255});
  w.SetColor(kChrome, {214, 220, 228, 255});
  w.SetColor(kBlue, {52, 96, 176, 255});
  w.SetColor(kBlueDark, {30, 56, 112, 255});
}

// One model, standing on the file's ground, as the only instance of the file.
void Single(Writer& w, ivec3 size, const Content::Cells& cells, const char* name) {
  Palette(w);
  const int m = w.AddModel(size, cells);
  w.AddInstance(m, Writer::RootGroup, {0, 0, size.z / 2}, name);
}

template <typename F>
void Model(Writer& w, ivec3 size, const char* name, F cell) {
  Single(w, size, Content::Fill(size, cell), name);
}

// A blade's cross-section at length position t (0 at its base, 1 at the tip): the edge and the
// spine heights, as fractions.
struct Section {
  float low, high;
};

// Colour of a single-edged blade cell: bright at the edge, dark along the spine.
int EdgedBlade(int z, int low, int high, int core, int edge, int spine) {
  if (z == low) return edge;
  if (z == high && high - low >= 2) return spine;
  return core;
}

}  // namespace

// A kitchen-style knife: wooden grip with brass rivets, a steel bolster, a blade whose edge
// sweeps up to the point.
ORVIK_CONTENT_MODEL("blade_knife.vox") {
  const ivec3 size(3, 18, 5);
  Model(w, size, "knife", [](int x, int y, int z) -> int {
    if (y <= 6) {  // grip
      if (z < 1 || z > 3) return 0;
      if (z == 3 && y == 0) return 0;
      const bool rivet = (y == 2 || y == 5) && z == 2 && x != 1;
      return rivet ? kBrass : (z == 1 ? kWoodDark : kWood);
    }
    if (y == 7) return z <= 3 ? kSteelDark : 0;  // bolster
    if (x != 1) return 0;
    const float t = float(y - 8) / 9.0f;
    const int high = t < 0.7f ? 3 : (t < 0.9f ? 2 : 1);
    const int low = t < 0.35f ? 0 : (t < 0.75f ? 1 : (t < 0.95f ? 1 : 1));
    if (z < low || z > high) return 0;
    return EdgedBlade(z, low, high, kSteel, kSteelLight, kSteelDark);
  });
}

// A katana: a wrapped grip, a round guard and a long single-edged blade that curves up toward
// the tip.
ORVIK_CONTENT_MODEL("blade_katana.vox") {
  const ivec3 size(3, 42, 8);
  Model(w, size, "katana", [](int x, int y, int z) -> int {
    if (y <= 10) {  // grip, black cord crossing over white ray skin
      if (z < 3 || z > 4) return 0;
      if (y == 0) return kBrass;
      return ((y + z + x) % 3 == 0) ? kWrapWhite : kBlack;
    }
    if (y == 11) {  // guard
      const float dx = float(x) - 1.0f, dz = float(z) - 3.5f;
      return dx * dx + dz * dz <= 12.5f ? kBlack : 0;
    }
    if (y == 12) return (z >= 3 && z <= 4) ? kBrass : 0;  // collar
    if (x != 1) return 0;
    const float t = float(y - 13) / 28.0f;
    const int lift = static_cast<int>(std::lround(t * t * 2.2f));
    const int low = 3 + lift - (t < 0.97f ? 0 : 0);
    int high = 4 + lift;
    if (t > 0.93f) high = low;  // the point
    if (z < low || z > high) return 0;
    return z == low ? kSteelLight : kSteel;
  });
}

// A woodsman's axe: a long hickory handle with a dark grip and a bearded steel head whose
// curved edge runs along the handle.
ORVIK_CONTENT_MODEL("blade_axe.vox") {
  const ivec3 size(4, 28, 13);
  Model(w, size, "axe", [](int x, int y, int z) -> int {
    const bool handle = (x == 1 || x == 2) && (z == 8 || z == 9);
    if (y >= 21 && y <= 26 && z >= 7 && z <= 12) {  // the eye round the handle and the poll
      if (handle) return kSteelDark;
      if (z == 12 && (y == 21 || y == 26)) return 0;
      return z >= 11 ? kSteelDark : kSteel;
    }
    if (z <= 6 && x >= 1 && x <= 2) {  // the blade, flaring back along the handle to its edge
      const int back = 21 - (6 - z) * 5 / 6 - (z <= 1 ? 1 : 0);
      const int front = 26 + (z <= 2 ? 1 : 0);
      if (y < back || y > front) return 0;
      if (z == 0 && (y == back || y == front)) return 0;
      return z <= 1 ? kSteelLight : (z == 2 ? kSteel : (y >= 24 ? kSteel : kSteelDark));
    }
    if (!handle || y > 26) return 0;
    if (y <= 4) return kLeather;
    return y % 6 == 0 ? kWoodDark : kWood;
  });
}

// A spear: a plain ash shaft with cord bindings and a leaf-shaped steel head.
ORVIK_CONTENT_MODEL("blade_spear.vox") {
  const ivec3 size(1, 56, 5);
  Model(w, size, "spear", [](int, int y, int z) -> int {
    if (y <= 41) {
      if (z != 2) return 0;
      if (y == 0) return kSteelDark;
      if ((y >= 18 && y <= 20) || (y >= 38)) return kBlack;
      return y % 7 == 3 ? kWoodDark : kWood;
    }
    if (y <= 43) return z == 2 ? kSteelDark : 0;  // socket
    int half = 0;
    if (y <= 46) half = 1;
    else if (y <= 50) half = 2;
    else if (y <= 53) half = 1;
    if (std::abs(z - 2) > half) return 0;
    if (z == 2) return y >= 52 ? kSteelLight : kSteelDark;  // the midrib
    return std::abs(z - 2) == half ? kSteelLight : kSteel;
  });
}

// A circular saw blade: a steel disc with an arbour hole, expansion slots and hooked teeth.
ORVIK_CONTENT_MODEL("blade_saw.vox") {
  const ivec3 size(3, 33, 33);
  Model(w, size, "saw", [](int x, int y, int z) -> int {
    const float cy = float(y) + 0.5f - 16.5f, cz = float(z) + 0.5f - 16.5f;
    const float r = std::sqrt(cy * cy + cz * cz);
    const float angle = std::atan2(cz, cy);
    if (r < 1.6f) return 0;  // arbour hole
    if (r < 3.6f) return x == 1 || r < 3.0f ? kGreyDark : 0;  // the clamping washer
    if (x != 1) return 0;
    const float teeth = 24;
    float phase = angle / (2 * std::numbers::pi_v<float>) * teeth;
    phase -= std::floor(phase);
    if (r >= 14.0f) {
      // Each tooth rises from the gullet to its point along the way the disc turns.
      const float reach = 14.0f + 2.5f * phase;
      return r <= reach ? kSteelLight : 0;
    }
    // Four slots that let the rim expand without warping.
    for (int k = 0; k < 4; ++k) {
      const float a = float(k) * std::numbers::pi_v<float> / 2 + 0.4f;
      float d = angle - a;
      while (d > std::numbers::pi_v<float>) d -= 2 * std::numbers::pi_v<float>;
      while (d < -std::numbers::pi_v<float>) d += 2 * std::numbers::pi_v<float>;
      if (r > 9.5f && r < 13.0f && std::abs(d * r) < 0.6f) return 0;
    }
    if (r > 12.6f) return kSteelDark;
    return r < 6.0f ? kSteelDark : kSteel;
  });
}

// A longsword whose blade glows like iron from the forge: yellow at the edges, orange, a dark
// fuller down the middle; a gold guard and a red leather grip.
ORVIK_CONTENT_MODEL("blade_flame_sword.vox") {
  const ivec3 size(3, 40, 11);
  Model(w, size, "flame_sword", [](int x, int y, int z) -> int {
    if (y <= 1) return (z >= 4 && z <= 6) ? kBrass : 0;  // pommel
    if (y <= 8) return (z >= 5 && z <= 5) || (z == 4 && x == 1) || (z == 6 && x == 1) ? kLeather : 0;
    if (y == 9) return kBrass == 0 ? 0 : (z >= 0 && z <= 10 && (x == 1 || z == 0 || z == 10) ? kBrass : 0);
    if (x != 1) return 0;
    const float t = float(y - 10) / 29.0f;
    int half = 2;
    if (t > 0.82f) half = 1;
    if (t > 0.95f) half = 0;
    if (std::abs(z - 5) > half) return 0;
    if (std::abs(z - 5) == half) return kEmberEdge;
    return (z == 5 && t < 0.75f) ? kEmberDark : kEmber;
  });
}

// A double-edged dagger with a blade of glowing green glass and a black grip.
ORVIK_CONTENT_MODEL("blade_acid_dagger.vox") {
  const ivec3 size(3, 22, 7);
  Model(w, size, "acid_dagger", [](int x, int y, int z) -> int {
    if (y == 0) return (z >= 2 && z <= 4) ? kSteelDark : 0;
    if (y <= 6) return (z == 3 || ((z == 2 || z == 4) && x == 1)) ? kBlack : 0;
    if (y == 7) return (x == 1 || z == 3) ? kSteelDark : 0;  // guard
    if (x != 1) return 0;
    const float t = float(y - 8) / 13.0f;
    const int half = t < 0.55f ? 3 : (t < 0.85f ? 2 : (t < 0.97f ? 1 : 0));
    if (std::abs(z - 3) > half) return 0;
    if (std::abs(z - 3) == half) return kAcidEdge;
    return z == 3 ? kAcidDark : kAcid;
  });
}

// ---- machines

// The saw bench: a steel table on four legs with a motor box under it, a grey top with a slot
// for the disc and a yellow and black warning band round its apron.
ORVIK_CONTENT_MODEL("machine_saw_bench.vox") {
  const ivec3 size(12, 28, 16);
  Model(w, size, "saw_bench", [](int x, int y, int z) -> int {
    const bool legX = x <= 1 || x >= 10, legY = y <= 1 || y >= 26;
    if (z <= 13 && legX && legY) return z == 0 ? kBlack : kGreyDark;
    if (z == 4 && (legX || legY) && (x <= 1 || x >= 10 || y <= 1 || y >= 26)) return kGreyDark;  // stretchers
    if (z >= 13 && z <= 14) {  // apron
      if (x >= 1 && x <= 10 && y >= 1 && y <= 26 && (x == 1 || x == 10 || y == 1 || y == 26))
        return ((x + y + z) / 2) % 2 ? kYellow : kBlack;
      return 0;
    }
    if (z == 15) {  // the top, with the disc's slot
      if (x >= 5 && x <= 6 && y >= 7 && y <= 20) return 0;
      return (x == 0 || x == 11 || y == 0 || y == 27) ? kYellow : kGrey;
    }
    if (z >= 7 && z <= 12 && x >= 3 && x <= 8 && y >= 9 && y <= 18) {  // motor
      if (x == 8 && z >= 9 && z <= 10 && y >= 12 && y <= 15) return kYellow;  // the switch plate
      return (y - 9) % 3 == 0 ? kGreyDark : kBlack;
    }
    return 0;
  });
}

// The bench's disc: like the saw blade but larger, with a yellow hub.
ORVIK_CONTENT_MODEL("machine_saw_disc.vox") {
  const ivec3 size(3, 35, 35);
  Model(w, size, "saw_disc", [](int x, int y, int z) -> int {
    const float cy = float(y) + 0.5f - 17.5f, cz = float(z) + 0.5f - 17.5f;
    const float r = std::sqrt(cy * cy + cz * cz);
    if (r < 4.2f) return (x == 1 || r < 3.2f) ? (r < 1.5f ? kGreyDark : kYellow) : 0;
    if (x != 1) return 0;
    float phase = std::atan2(cz, cy) / (2 * std::numbers::pi_v<float>) * 30;
    phase -= std::floor(phase);
    if (r >= 15.0f) return r <= 15.0f + 2.4f * phase ? kSteelLight : 0;
    if (r > 13.6f) return kSteelDark;
    return (static_cast<int>(r) % 4 == 0) ? kSteelDark : kSteel;
  });
}

// The hydraulic press's frame: a base plate with warning stripes, two red columns, a crown
// beam and the cylinder hanging from it.
ORVIK_CONTENT_MODEL("machine_press_frame.vox") {
  const ivec3 size(14, 26, 44);
  Model(w, size, "press_frame", [](int x, int y, int z) -> int {
    if (z <= 2) {  // base
      if (z == 2 && x >= 2 && x <= 11 && y >= 4 && y <= 21) return ((y + x) / 2) % 2 ? kYellow : kBlack;
      return z == 0 ? kBlack : kGreyDark;
    }
    const bool column = (y <= 2 || y >= 23) && x >= 4 && x <= 9;
    if (z <= 39 && column) return (z % 8 == 0) ? kRedDark : kRed;
    if (z >= 40) return (x >= 3 && x <= 10) ? (z == 43 || z == 40 ? kRedDark : kRed) : 0;  // crown
    if (z >= 34 && x >= 4 && x <= 9 && y >= 9 && y <= 16) {  // cylinder
      if ((x == 4 || x == 9) && (y == 9 || y == 16)) return 0;
      return z == 34 ? kGreyDark : kChrome;
    }
    return 0;
  });
}

// The press's moving head: a chrome ram and a heavy plate striped on its face.
ORVIK_CONTENT_MODEL("machine_press_head.vox") {
  const ivec3 size(12, 18, 33);
  Model(w, size, "press_head", [](int x, int y, int z) -> int {
    if (z <= 2) {
      if (x == 11 && z == 1) return ((y + z) / 2) % 2 ? kYellow : kBlack;
      return z == 0 ? kGreyDark : kGrey;
    }
    if (x >= 4 && x <= 7 && y >= 7 && y <= 10) return (z == 3 ? kGreyDark : kChrome);
    return 0;
  });
}

// The wall fan: a blue box housing with a chrome grille on a pole and a round foot.
ORVIK_CONTENT_MODEL("machine_fan.vox") {
  const ivec3 size(20, 6, 42);
  Model(w, size, "fan", [](int x, int y, int z) -> int {
    if (z <= 1) {  // foot
      const float dx = float(x) - 9.5f, dy = float(y) - 2.5f;
      return dx * dx * 0.25f + dy * dy <= 9.0f && std::abs(dx) <= 6 ? kBlueDark : 0;
    }
    if (z <= 21) return (x >= 9 && x <= 10 && y >= 2 && y <= 3) ? kChrome : 0;  // pole
    const int hz = z - 22;  // 0..19 inside the housing
    const bool rim = x == 0 || x == 19 || hz == 0 || hz == 19;
    if (y == 0) return rim ? kBlue : 0;  // back: open round the motor
    if (y == 1 && x >= 8 && x <= 11 && hz >= 8 && hz <= 11) return kGreyDark;  // motor
    if (y == 5) {  // front grille: rings and spokes
      if (rim) return kBlue;
      const float dx = float(x) - 9.5f, dz = float(hz) - 9.5f;
      const float r = std::sqrt(dx * dx + dz * dz);
      const bool ring = std::abs(std::fmod(r, 3.0f) - 1.5f) < 0.5f;
      const bool spoke = std::abs(dx) < 0.6f || std::abs(dz) < 0.6f;
      return r < 1.5f ? kBlueDark : ((ring || spoke) && r < 9.6f ? kChrome : 0);
    }
    return rim ? kBlue : 0;
  });
}

// The fan's rotor: four broad blades round a hub, seen face on.
ORVIK_CONTENT_MODEL("machine_fan_rotor.vox") {
  const ivec3 size(17, 1, 17);
  Model(w, size, "fan_rotor", [](int x, int, int z) -> int {
    const float dx = float(x) - 8.0f, dz = float(z) - 8.0f;
    const float r = std::sqrt(dx * dx + dz * dz);
    if (r <= 1.6f) return kGreyDark;
    if (r > 8.2f) return 0;
    float a = std::atan2(dz, dx) / (2 * std::numbers::pi_v<float>) * 4;
    a -= std::floor(a);
    // Each blade sweeps wider toward its tip.
    return a < 0.12f + 0.03f * r ? kChrome : 0;
  });
}

namespace {
// Every file above is also cut into fragments, small ones, for the thin parts.
[[maybe_unused]] const bool kCut = [] {
  for (Content::ContentModel& m : Content::Registry())
    if (m.file.starts_with("blade_") || m.file.starts_with("machine_")) m.fragments = Content::FragmentRadii{1.5f, 3.0f};
  return true;
}();
}  // namespace
