// The dolls' body parts: one file per part per look ("doll_<look>_<part>.vox"), each a single
// model so a voxel object on a bone loads it whole and finds its fragment file at model 0.
// 0.05 units a cell: head 8, torso 12, legs 8 + 8 cells high make a doll 36 cells (1.8) tall.
// Front is the file's low y side, which the model child turns to face +Z. Arms and legs are
// symmetric, so one model serves the left and the right bone.
#include "ContentModels.h"

namespace {

// Palette slots shared by every part of a look.
constexpr uint8_t kSkin = 1, kSkinShade = 2, kShirt = 3, kShirtShade = 4, kPants = 5, kShoe = 6, kHair = 7,
                  kEye = 8, kEyeWhite = 9, kMouth = 10, kSole = 11, kBelt = 12;

struct Look {
  const char* name;
  glm::u8vec4 skin, shirt, pants, shoe, hair, mouth;
};

glm::u8vec4 Shade(glm::u8vec4 c, float f) {
  return {uint8_t(c.r * f), uint8_t(c.g * f), uint8_t(c.b * f), 255};
}

void Palette(Content::Writer& w, const Look& l) {
  w.SetColor(kSkin, l.skin);
  w.SetColor(kSkinShade, Shade(l.skin, 0.85f));
  w.SetColor(kShirt, l.shirt);
  w.SetColor(kShirtShade, Shade(l.shirt, 0.75f));
  w.SetColor(kPants, l.pants);
  w.SetColor(kShoe, l.shoe);
  w.SetColor(kHair, l.hair);
  w.SetColor(kEye, {24, 24, 32, 255});
  w.SetColor(kEyeWhite, {240, 240, 236, 255});
  w.SetColor(kMouth, l.mouth);
  w.SetColor(kSole, {34, 30, 28, 255});
  w.SetColor(kBelt, Shade(l.pants, 0.55f));
}

// 8 x 8 x 8: hair over the top, the back and the temples, a fringe, two eyes with whites
// and a mouth on the front face (y = 0).
int HeadCell(int x, int y, int z) {
  const bool side = x == 0 || x == 7;
  if (z >= 6) return kHair;                         // crown
  if (y >= 6 && z >= 2) return kHair;               // back of the head
  if (side && z >= 4 && y >= 2) return kHair;       // over the ears
  if (y == 0) {
    if (z == 5 && (x == 0 || x == 7 || x == 3 || x == 4)) return kHair;  // fringe
    if (z == 4 && (x == 2 || x == 5)) return kEye;
    if (z == 4 && (x == 1 || x == 6)) return kEyeWhite;
    if (z == 2 && x >= 3 && x <= 4) return kMouth;
    if (z == 2 && (x == 2 || x == 5)) return kSkinShade;  // corners of the smile
  }
  if (z == 0 && (x == 0 || x == 7 || y == 7)) return 0;  // jaw narrower than the skull
  return kSkin;
}

// 10 x 6 x 12: shirt with a darker collar, a button line down the front and a belt.
int TorsoCell(int x, int y, int z) {
  if (z == 11 && (x == 0 || x == 9)) return 0;                 // rounded shoulders
  if (z == 11 && x >= 3 && x <= 6 && y >= 1 && y <= 4) return kSkin;  // neck
  if (z == 11 && x >= 2 && x <= 7) return kShirtShade;          // collar
  if (z <= 1) return y == 0 && z == 1 && (x == 4 || x == 5) ? kShoe : kBelt;  // belt and buckle
  if (y == 0 && (x == 4 || x == 5)) return z % 3 == 0 ? kEyeWhite : kShirtShade;  // buttons
  return kShirt;
}

// 4 x 4 x 7: a short sleeve over the shoulder end, bare arm below.
int UpperArmCell(int, int, int z) { return z >= 3 ? kShirt : z == 2 ? kShirtShade : kSkin; }

// 3 x 4 x 8 after a 4 x 4 x 8 box: forearm, then a hand with a thumb on the front side.
int LowerArmCell(int x, int y, int z) {
  if (z >= 3) return (x == 0 || x == 3 || y == 0 || y == 3) && z == 7 ? 0 : kSkin;  // forearm, tapered elbow
  if (x == 0 || x == 3) return 0;                              // the hand is flatter
  if (z == 0 && (y == 0 || y == 3)) return 0;                   // rounded fingertips
  return z == 1 && y == 0 ? kSkinShade : kSkin;
}

// 4 x 4 x 8: trousers with a darker hem at the hip.
int UpperLegCell(int, int, int z) { return z == 7 ? kBelt : kPants; }

// 4 x 6 x 8: trouser leg over a shoe that sticks out in front (low y) with a dark sole.
int LowerLegCell(int, int y, int z) {
  if (z == 0) return kSole;
  if (z <= 2) return kShoe;
  if (y <= 1) return 0;  // only the shoe reaches forward
  return z == 3 ? kShoe : kPants;
}

void Part(Content::Writer& w, const Look& l, glm::ivec3 size, int (*cell)(int, int, int), const char* name) {
  Palette(w, l);
  const int m = w.AddModel(size, Content::Fill(size, cell));
  w.AddInstance(m, Content::Writer::RootGroup, {0, 0, size.z / 2}, name);
}

// The three looks. The green one has grey skin: the grey-blooded doll.
const Look kRed{"red", {232, 184, 150, 255}, {200, 44, 40, 255}, {52, 78, 140, 255}, {92, 56, 36, 255},
                {84, 52, 30, 255}, {170, 60, 60, 255}};
const Look kBlue{"blue", {214, 160, 120, 255}, {48, 96, 210, 255}, {60, 60, 66, 255}, {230, 230, 230, 255},
                 {232, 196, 80, 255}, {160, 60, 56, 255}};
const Look kGreen{"green", {150, 154, 158, 255}, {60, 160, 70, 255}, {110, 86, 60, 255}, {40, 40, 44, 255},
                  {30, 30, 34, 255}, {80, 82, 90, 255}};

struct PartShape {
  const char* name;
  glm::ivec3 size;
  int (*cell)(int, int, int);
};
const PartShape kParts[] = {{"head", {8, 8, 8}, HeadCell},         {"torso", {10, 6, 12}, TorsoCell},
                            {"upperarm", {4, 4, 7}, UpperArmCell}, {"lowerarm", {4, 4, 8}, LowerArmCell},
                            {"upperleg", {4, 4, 8}, UpperLegCell}, {"lowerleg", {4, 6, 8}, LowerLegCell}};

// Every part of every look registers like the models written with ORVIK_CONTENT_MODEL.
[[maybe_unused]] const bool kRegistered = [] {
  for (const Look* look : {&kRed, &kBlue, &kGreen})
    for (const PartShape& part : kParts)
      Content::Registry().push_back({std::string("doll_") + look->name + "_" + part.name + ".vox",
                                     [look, &part](Content::Writer& w) { Part(w, *look, part.size, part.cell, part.name); }});
  return true;
}();

}  // namespace
