/*
 * Answers lookups about the fixed humanoid skeleton from two tables indexed by bone id.
 */
#include "engine/ragdoll/HumanBones.h"

namespace Engine {

namespace {
// Must stay in the order of HumanBone, as the enum value is the index.
constexpr std::array<std::string_view, HumanBones::Count> kNames = {
    "Pelvis",     "Spine",      "Chest",  "Head",       "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R",
    "LowerArm_R", "Hand_R",     "UpperLeg_L", "LowerLeg_L", "Foot_L", "UpperLeg_R", "LowerLeg_R", "Foot_R"};
// Each parent comes before its children (LowerArm_L, 5, has parent 4), so one pass in index order
// can build on parents already done, as RagdollAnimator::Forward does.
constexpr std::array<int, HumanBones::Count> kParents = {-1, 0, 1, 2, 2, 4, 5, 2, 7, 8, 0, 10, 11, 0, 13, 14};
}  // namespace

std::string_view HumanBones::Name(HumanBone b) {
  const int i = static_cast<int>(b);
  return i >= 0 && i < Count ? kNames[static_cast<size_t>(i)] : std::string_view("?");
}

int HumanBones::Parent(int index) { return index >= 0 && index < Count ? kParents[static_cast<size_t>(index)] : -1; }

int HumanBones::Find(std::string_view name) {
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

bool HumanBones::IsPhysical(int index) {
  return index >= 0 && index < Count && index != int(HumanBone::Hand_L) && index != int(HumanBone::Hand_R);
}

// Indices outside the skeleton reach the default and count as neither arm.
int HumanBones::ArmSide(int index) {
  switch (static_cast<HumanBone>(index)) {
    case HumanBone::UpperArm_L:
    case HumanBone::LowerArm_L:
    case HumanBone::Hand_L:
      return 1;
    case HumanBone::UpperArm_R:
    case HumanBone::LowerArm_R:
    case HumanBone::Hand_R:
      return 2;
    default:
      return 0;
  }
}

}  // namespace Engine
