#pragma once
#include <array>
#include <string_view>

namespace Engine {

// The humanoid skeleton every doll shares: bone ids, the names the doll templates give the
// bone objects, and each bone's parent. Proportions are not fixed here: they come from where
// a doll's template places its bone objects.
enum class HumanBone : int {
  Pelvis,
  Spine,
  Chest,
  Head,
  UpperArm_L,
  LowerArm_L,
  Hand_L,
  UpperArm_R,
  LowerArm_R,
  Hand_R,
  UpperLeg_L,
  LowerLeg_L,
  Foot_L,
  UpperLeg_R,
  LowerLeg_R,
  Foot_R,
};

class HumanBones {
 public:
  static constexpr int Count = 16;
  static std::string_view Name(HumanBone b);
  static std::string_view Name(int index) { return Name(static_cast<HumanBone>(index)); }
  // -1 for the pelvis.
  static int Parent(int index);
  // The bone with that name, or -1.
  static int Find(std::string_view name);
  // Bones that get a body of their own (hands ride on the lower arms).
  static bool IsPhysical(int index);
  static bool IsFoot(int index) { return index == int(HumanBone::Foot_L) || index == int(HumanBone::Foot_R); }
  // 0 for bones of neither arm, 1 for the left arm, 2 for the right arm.
  static int ArmSide(int index);
};

}  // namespace Engine
