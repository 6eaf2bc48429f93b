#pragma once
// The game dolls' body parts, shared by `content` (which writes their .vox and fragment files)
// and `ragdollgen` (which places them on the bones of the doll templates), so a model and the
// place it sits on its bone can never disagree.
//
// One model per physical bone, 0.05 units a cell, the doll 1.9 units tall. A part's cells are
// x (width, the doll's left to right), y (depth, 0 is the front), z (height, 0 at the bottom);
// every part reaches all six sides of its box, so the voxel object's centre pivot is the box
// centre and `center` below is exactly where the box sits on its bone. Neighbouring parts
// overlap by a cell across each joint so that a bent joint does not open a slit.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace DollParts {

constexpr float kCell = 0.05f;

// Palette slots shared by every part of a look.
enum Slot : uint8_t {
  kSkin = 1,
  kSkinShade,
  kShirt,
  kShirtShade,
  kPants,
  kPantsShade,
  kShoe,
  kSole,
  kHair,
  kEye,
  kEyeWhite,
  kMouth,
  kFlesh,  // inside a part: what a crumbling limb shows
  kTrim,   // the look's accent: buckle, laces, shirt print
  kSlotCount
};

struct Look {
  const char* name;
  glm::u8vec4 skin, shirt, pants, shoe, hair, mouth, flesh, trim;
  bool longSleeves;
};

inline glm::u8vec4 Shade(glm::u8vec4 c, float f) {
  return {uint8_t(float(c.r) * f), uint8_t(float(c.g) * f), uint8_t(float(c.b) * f), 255};
}

// The colour of every slot of a look (index = slot; 0 unused).
inline std::vector<glm::u8vec4> Palette(const Look& l) {
  std::vector<glm::u8vec4> p(kSlotCount, glm::u8vec4(0));
  p[kSkin] = l.skin;
  p[kSkinShade] = Shade(l.skin, 0.82f);
  p[kShirt] = l.shirt;
  p[kShirtShade] = Shade(l.shirt, 0.72f);
  p[kPants] = l.pants;
  p[kPantsShade] = Shade(l.pants, 0.6f);
  p[kShoe] = l.shoe;
  p[kSole] = {34, 30, 28, 255};
  p[kHair] = l.hair;
  p[kEye] = {22, 22, 30, 255};
  p[kEyeWhite] = {240, 240, 236, 255};
  p[kMouth] = l.mouth;
  p[kFlesh] = l.flesh;
  p[kTrim] = l.trim;
  return p;
}

// Red: red T-shirt, jeans, brown shoes, brown hair. Blue: long-sleeved blue top, dark grey
// trousers, white trainers, blond hair. Green: the grey-skinned, grey-blooded one in a green
// T-shirt, brown trousers, black shoes, black hair.
inline const Look kRed{"red", {232, 184, 150, 255}, {196, 40, 36, 255}, {54, 82, 146, 255}, {96, 58, 36, 255},
                       {92, 56, 30, 255}, {168, 58, 58, 255}, {150, 28, 30, 255}, {236, 228, 210, 255}, false};
inline const Look kBlue{"blue", {212, 156, 116, 255}, {44, 92, 206, 255}, {62, 62, 70, 255}, {236, 236, 232, 255},
                        {234, 198, 84, 255}, {158, 58, 54, 255}, {150, 28, 30, 255}, {250, 250, 250, 255}, true};
inline const Look kGreen{"green", {150, 155, 160, 255}, {58, 156, 68, 255}, {112, 86, 58, 255}, {38, 38, 42, 255},
                         {28, 28, 32, 255}, {84, 86, 94, 255}, {112, 114, 120, 255}, {230, 200, 60, 255}, false};
inline const Look* const kLooks[] = {&kRed, &kBlue, &kGreen};

struct Part {
  const char* name;  // the model file is doll_<look>_<name>.vox
  glm::ivec3 size;   // cells
  // Where the box centre sits relative to its bone at rest (units, doll facing +Z).
  glm::vec3 center;
  // Fragment radii in cells: small limbs break into pieces of a few cells, the torso coarser.
  float fragMin, fragMax;
  int (*cell)(const Look&, int x, int y, int z);
};

namespace Cells {

inline bool Edge(int v, int n) { return v == 0 || v == n - 1; }

// Cells with no empty or outside neighbour are the inside of the part.
inline bool Inside(glm::ivec3 s, int x, int y, int z) {
  return x > 0 && y > 0 && z > 0 && x < s.x - 1 && y < s.y - 1 && z < s.z - 1;
}

// 6 x 6 x 7: a neck at the bottom, hair over the crown, the back and the temples, a fringe,
// two dark eyes, a nose and a mouth on the front.
inline int Head(const Look&, int x, int y, int z) {
  constexpr glm::ivec3 s(6, 6, 7);
  if (z == 0) return x >= 2 && x <= 3 && y >= 2 && y <= 3 ? kSkin : 0;  // neck
  if (z == 1 && Edge(x, 6) && Edge(y, 6)) return 0;                   // rounded jaw
  if (z == 6) return Edge(x, 6) && Edge(y, 6) ? 0 : kHair;             // rounded crown
  if (y == 5 && z >= 2) return kHair;                                  // back of the head
  if (Edge(x, 6) && z >= 4 && y >= 1) return kHair;                    // over the ears
  if (y == 0) {
    if (z == 5) return x == 2 ? kSkin : kHair;  // fringe with a parting
    if (z == 4) return x == 1 || x == 4 ? kEye : kSkin;
    if (z == 3) return x == 2 || x == 3 ? kSkinShade : kSkin;  // nose
    if (z == 2) return x == 2 || x == 3 ? kMouth : kSkin;
  }
  if (Edge(x, 6) && z == 3 && y == 3) return kSkinShade;  // ears
  return Inside(s, x, y, z) ? kFlesh : kSkin;
}

// 8 x 5 x 5, the upper chest: shirt up to the shoulders, a V neck, the shirt's print.
inline int Chest(const Look& l, int x, int y, int z) {
  constexpr glm::ivec3 s(8, 5, 5);
  if (z == 4 && Edge(x, 8) && (y == 0 || y == 4)) return 0;  // rounded shoulders
  if (y == 0 && z >= 3 && (x == 3 || x == 4)) return z == 4 ? kSkin : kShirtShade;  // V neck
  if (z == 4 && x >= 2 && x <= 5 && y >= 1 && y <= 3) return kSkin;               // neck base
  if (y == 0 && z == 1 && x >= 2 && x <= 5 && !l.longSleeves) return kTrim;       // print on the front
  if (y == 0 && l.longSleeves && (x == 2 || x == 5) && z <= 2) return kTrim;      // hoodie strings
  return Inside(s, x, y, z) ? kFlesh : kShirt;
}

// 7 x 4 x 6, the belly: shirt, its top cell row inside the chest.
inline int Spine(const Look& l, int x, int y, int z) {
  constexpr glm::ivec3 s(7, 4, 6);
  if (y == 0 && x == 3 && !l.longSleeves) return z % 2 ? kShirtShade : kShirt;  // seam
  if (z == 0 && l.longSleeves) return kShirtShade;                           // the top's hem
  return Inside(s, x, y, z) ? kFlesh : kShirt;
}

// 7 x 4 x 6, the hips: trousers with a belt and buckle, the shirt tucked in above.
inline int Pelvis(const Look&, int x, int y, int z) {
  constexpr glm::ivec3 s(7, 4, 6);
  if (z == 5) return kShirt;
  if (z == 4) return y == 0 && x == 3 ? kTrim : kPantsShade;  // belt
  if (z == 0 && x == 3 && (y == 0 || y == 3)) return kPantsShade;  // crotch seam
  return Inside(s, x, y, z) ? kFlesh : kPants;
}

// 3 x 3 x 6: a sleeve over the shoulder end, bare arm below unless the sleeves are long.
inline int UpperArm(const Look& l, int x, int y, int z) {
  constexpr glm::ivec3 s(3, 3, 6);
  if (Inside(s, x, y, z)) return kFlesh;
  if (l.longSleeves) return kShirt;
  return z >= 3 ? kShirt : z == 2 ? kShirtShade : kSkin;
}

// 3 x 3 x 8: the forearm (top cell inside the upper arm), then a hand whose thumb is in front.
inline int LowerArm(const Look& l, int x, int y, int z) {
  constexpr glm::ivec3 s(3, 3, 8);
  if (z >= 3) {
    if (Inside(s, x, y, z)) return kFlesh;
    if (l.longSleeves) return z == 3 ? kShirtShade : kShirt;  // cuff
    return kSkin;
  }
  if (z == 0 && (Edge(x, 3) || Edge(y, 3)) && !(x == 1 || y == 1)) return 0;  // rounded fingertips
  if (y == 0 && z == 2 && x == 1) return kSkinShade;                           // thumb
  return kSkin;
}

// 3 x 3 x 9: trousers, the top cell row inside the hips.
inline int UpperLeg(const Look&, int x, int y, int z) {
  constexpr glm::ivec3 s(3, 3, 9);
  if (Inside(s, x, y, z)) return kFlesh;
  return y == 0 && x == 1 && z == 1 ? kPantsShade : kPants;  // a worn knee
}

// 3 x 3 x 9: trousers to a darker hem, the bottom cell row inside the shoe.
inline int LowerLeg(const Look&, int x, int y, int z) {
  constexpr glm::ivec3 s(3, 3, 9);
  if (z == 0) return kShoe;
  if (Inside(s, x, y, z)) return kFlesh;
  return z == 1 ? kPantsShade : kPants;
}

// 3 x 5 x 3: a shoe reaching forward (low y), a dark sole, laces, a heel collar at the back.
inline int Foot(const Look&, int x, int y, int z) {
  if (z == 0) return kSole;
  if (z == 2) return y >= 2 ? (y == 2 && x == 1 ? kTrim : kShoe) : 0;  // the toe is lower
  return y == 1 && x == 1 ? kTrim : kShoe;
}

}  // namespace Cells

// Rest pose of the template's bones (see ragdollgen): pelvis 1.0, spine 1.15, chest 1.35, head
// 1.62, shoulders 1.59 at x +-0.25, elbows 1.30, hips 0.95 at x +-0.1, knees 0.50, ankles 0.07.
inline const Part kParts[] = {
    {"pelvis", {7, 4, 6}, {0, 0.0f, 0}, 2.0f, 3.5f, Cells::Pelvis},           // 0.85 .. 1.15
    {"spine", {7, 4, 6}, {0, 0.10f, 0}, 2.0f, 3.5f, Cells::Spine},            // 1.10 .. 1.40
    {"chest", {8, 5, 5}, {0, 0.125f, 0}, 2.0f, 3.5f, Cells::Chest},           // 1.35 .. 1.60
    {"head", {6, 6, 7}, {0, 0.105f, 0}, 2.0f, 3.0f, Cells::Head},             // 1.55 .. 1.90
    {"upperarm", {3, 3, 6}, {0, -0.14f, 0}, 1.5f, 2.5f, Cells::UpperArm},     // 1.30 .. 1.60
    {"lowerarm", {3, 3, 8}, {0, -0.15f, 0}, 1.5f, 2.5f, Cells::LowerArm},     // 0.95 .. 1.35
    {"upperleg", {3, 3, 9}, {0, -0.225f, 0}, 1.5f, 2.5f, Cells::UpperLeg},    // 0.50 .. 0.95
    {"lowerleg", {3, 3, 9}, {0, -0.175f, 0}, 1.5f, 2.5f, Cells::LowerLeg},    // 0.10 .. 0.55
    {"foot", {3, 5, 3}, {0, 0.005f, 0.05f}, 1.5f, 2.5f, Cells::Foot},        // 0.00 .. 0.15
};

inline const Part* Find(const std::string& name) {
  for (const Part& p : kParts)
    if (name == p.name) return &p;
  return nullptr;
}

inline std::string ModelFile(const Look& look, const Part& part) {
  return std::string("doll_") + look.name + "_" + part.name + ".vox";
}

}  // namespace DollParts
