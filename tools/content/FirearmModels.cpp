// The firearms and what they fire that has a model of its own: one file per weapon, each a
// single model laid along the file's y axis with the muzzle at its low y side (the side the
// voxel object turns to face +Z), up along z. Each is drawn as a few boxes, later boxes over
// earlier ones, and gets its fragment file cut beside it.
#include <initializer_list>

#include "ContentModels.h"

namespace {

// Palette slots shared by every weapon file.
enum : uint8_t {
  kSteel = 1, kDarkSteel, kBlack, kWood, kDarkWood, kBrass, kRed, kOrange, kGreen, kYellowGreen, kPurple, kPink,
  kCyan, kOlive, kGrey, kWhite, kSlotCount
};

void WeaponPalette(Content::Writer& w) {
  const glm::u8vec4 colours[kSlotCount] = {
      {0, 0, 0, 0},        {150, 154, 162, 255}, {70, 72, 80, 255},   {28, 28, 32, 255},   {140, 92, 52, 255},
      {96, 60, 34, 255},   {214, 170, 70, 255},  {190, 40, 36, 255},  {236, 126, 30, 255}, {60, 150, 60, 255},
      {176, 220, 60, 255}, {130, 70, 190, 255},  {240, 110, 170, 255}, {70, 220, 240, 255}, {96, 110, 62, 255},
      {120, 120, 124, 255}, {235, 235, 230, 255}};
  for (int i = 1; i < kSlotCount; ++i) w.SetColor(i, colours[i]);
}

// Inclusive cell ranges on x (width), y (length, muzzle at 0) and z (height).
struct Box {
  int x0, x1, y0, y1, z0, z1;
  uint8_t colour;
};

struct Weapon {
  const char* file;
  glm::ivec3 size;
  std::initializer_list<Box> boxes;
};

int CellOf(const Weapon& weapon, int x, int y, int z) {
  int colour = 0;
  for (const Box& b : weapon.boxes)
    if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 && z >= b.z0 && z <= b.z1) colour = b.colour;
  return colour;
}

const Weapon kWeapons[] = {
    {"firearm_pistol.vox", {3, 14, 10},
     {{0, 2, 0, 13, 6, 9, kDarkSteel}, {1, 1, 0, 0, 7, 8, kBlack}, {0, 2, 1, 12, 9, 9, kSteel},
      {0, 2, 9, 13, 0, 6, kDarkWood}, {1, 1, 7, 8, 4, 4, kBlack}, {1, 1, 6, 6, 4, 5, kBlack}}},
    {"firearm_rifle.vox", {3, 36, 12},
     {{1, 1, 0, 9, 7, 7, kBlack}, {0, 2, 4, 9, 6, 8, kDarkWood}, {0, 2, 8, 27, 5, 9, kDarkSteel},
      {0, 2, 10, 20, 10, 10, kBlack}, {0, 2, 14, 17, 0, 4, kBlack}, {0, 2, 22, 24, 1, 4, kDarkWood},
      {0, 2, 26, 35, 3, 8, kWood}, {0, 2, 33, 35, 2, 8, kDarkWood}}},
    {"firearm_shotgun.vox", {3, 34, 9},
     {{0, 2, 0, 22, 6, 7, kDarkSteel}, {1, 1, 0, 0, 6, 7, kBlack}, {0, 2, 4, 11, 4, 5, kWood},
      {0, 2, 18, 24, 4, 8, kSteel}, {0, 2, 22, 24, 1, 4, kDarkWood}, {0, 2, 24, 33, 2, 6, kWood},
      {0, 2, 31, 33, 1, 6, kDarkWood}}},
    {"firearm_sniper.vox", {3, 48, 13},
     {{1, 1, 0, 21, 7, 7, kBlack}, {0, 2, 0, 1, 6, 8, kDarkSteel}, {0, 2, 18, 34, 5, 8, kOlive},
      {0, 2, 21, 31, 10, 12, kBlack}, {1, 1, 20, 20, 11, 11, kCyan}, {1, 1, 23, 28, 9, 9, kBlack},
      {0, 2, 24, 27, 2, 4, kBlack}, {0, 2, 29, 31, 1, 4, kOlive}, {0, 2, 33, 47, 3, 8, kOlive},
      {0, 2, 44, 47, 1, 8, kDarkSteel}}},
    {"firearm_flamethrower.vox", {5, 30, 12},
     {{1, 3, 0, 7, 7, 9, kDarkSteel}, {2, 2, 0, 0, 8, 8, kOrange}, {0, 4, 6, 22, 6, 10, kRed},
      {0, 4, 9, 19, 0, 5, kOrange}, {1, 3, 8, 20, 1, 4, kRed}, {1, 3, 20, 23, 0, 5, kBlack},
      {1, 3, 23, 29, 5, 9, kDarkSteel}}},
    {"firearm_acid.vox", {5, 30, 12},
     {{1, 3, 0, 7, 7, 9, kDarkSteel}, {2, 2, 0, 0, 8, 8, kYellowGreen}, {0, 4, 6, 22, 6, 10, kGreen},
      {0, 4, 9, 19, 0, 5, kYellowGreen}, {1, 3, 8, 20, 1, 4, kGreen}, {1, 3, 20, 23, 0, 5, kBlack},
      {1, 3, 23, 29, 5, 9, kDarkSteel}}},
    {"firearm_bouncing.vox", {5, 22, 11},
     {{0, 4, 0, 3, 4, 8, kPink}, {1, 3, 0, 0, 5, 7, kYellowGreen}, {0, 4, 3, 16, 5, 9, kPurple},
      {1, 3, 4, 14, 10, 10, kCyan}, {1, 3, 12, 15, 0, 5, kPurple}, {1, 3, 16, 21, 4, 8, kPink}}},
    {"firearm_gravity.vox", {7, 28, 11},
     {{0, 0, 0, 6, 3, 8, kSteel}, {6, 6, 0, 6, 3, 8, kSteel}, {2, 4, 4, 7, 5, 7, kCyan},
      {0, 6, 6, 20, 3, 9, kOrange}, {1, 5, 8, 18, 10, 10, kDarkSteel}, {2, 4, 16, 20, 0, 3, kDarkSteel},
      {1, 5, 20, 27, 4, 8, kDarkSteel}, {3, 3, 6, 6, 6, 6, kWhite}}},
    {"firearm_yondu.vox", {5, 20, 9},
     {{0, 4, 4, 19, 3, 6, kDarkSteel}, {1, 3, 2, 5, 4, 5, kRed}, {2, 2, 6, 16, 7, 8, kRed},
      {1, 3, 14, 17, 0, 3, kBlack}, {0, 4, 17, 19, 2, 7, kRed}}},
};

// Thin shafts along y with a head at y 0: the bow's arrow and the returning arrow.
int ArrowCell(int x, int y, int z, int length, uint8_t shaft, uint8_t head, uint8_t fletch) {
  if (y <= 2) return (x == 1 && std::abs(z - 1) <= 2 - y) || (z == 1 && std::abs(x - 1) <= 2 - y) ? head : 0;
  if (y >= length - 4) return (x == 1 || z == 1) ? fletch : 0;
  return x == 1 && z == 1 ? shaft : 0;
}

// The bow: a riser with two limbs bending back toward the archer, and the string across their
// tips. Height along z, the arrow rest at its middle.
int BowCell(int x, int y, int z) {
  constexpr int kHeight = 31, kMid = 15;
  const float u = static_cast<float>(z - kMid) / kMid;
  const int limbY = static_cast<int>(std::lround(5.0f * u * u));
  if (std::abs(z - kMid) <= 3 && y <= 2) return x == 1 || std::abs(z - kMid) <= 2 ? kDarkWood : 0;
  if (y == limbY || (y == limbY + 1 && std::abs(z - kMid) < 12)) return kWood;
  if (y == 6 && x == 1 && z > 0 && z < kHeight - 1) return kWhite;
  return 0;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Weapon& weapon : kWeapons) {
    Content::ContentModel model{weapon.file, [&weapon](Content::Writer& w) {
                                  WeaponPalette(w);
                                  const int m = w.AddModel(weapon.size, Content::Fill(weapon.size, [&](int x, int y, int z) {
                                                             return CellOf(weapon, x, y, z);
                                                           }));
                                  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, weapon.size.z / 2}, "weapon");
                                }};
    model.fragments = Content::FragmentRadii{2, 4};
    Content::Registry().push_back(std::move(model));
  }
  return true;
}();

}  // namespace

ORVIK_CONTENT_MODEL("firearm_bow.vox") {
  WeaponPalette(w);
  const glm::ivec3 s(3, 8, 31);
  const int m = w.AddModel(s, Content::Fill(s, BowCell));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, s.z / 2}, "bow");
}

ORVIK_CONTENT_MODEL("projectile_arrow.vox") {
  WeaponPalette(w);
  const glm::ivec3 s(3, 24, 3);
  const int m = w.AddModel(s, Content::Fill(s, [](int x, int y, int z) { return ArrowCell(x, y, z, 24, kWood, kSteel, kRed); }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 1}, "arrow");
}

ORVIK_CONTENT_MODEL("projectile_yondu_arrow.vox") {
  WeaponPalette(w);
  const glm::ivec3 s(3, 18, 3);
  const int m = w.AddModel(s, Content::Fill(s, [](int x, int y, int z) { return ArrowCell(x, y, z, 18, kRed, kSteel, kRed); }));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, 1}, "arrow");
}
