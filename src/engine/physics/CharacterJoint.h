#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// A ball joint for ragdoll limbs: twist about `axis` between lowTwistLimit and
// highTwistLimit, swing about `swingAxis` within +-swing1Limit and about the third axis within
// +-swing2Limit (degrees, from the starting pose). With `useDrive` each axis is pulled toward
// `targetRotation` (Euler degrees about twist, swing and third axis) by a spring of
// `driveSpring` and `driveDamper`, which is how muscles hold a pose.
class CharacterJoint : public Joint {
  ORVIK_COMPONENT(CharacterJoint)
 public:
  Vector3 axis{1, 0, 0};
  Vector3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;
  bool useDrive = false;
  Vector3 targetRotation{0};
  float driveSpring = 0;
  float driveDamper = 0;

  // Applies changed limits or drive to a running joint (the target alone needs no rebuild).
  void Refresh() { MarkDirty(); }
  void SetTargetRotation(const Vector3& eulerDegrees);

  static void DeclareFields(auto& f) {
    Joint::DeclareFields(f);
    f("axis", &CharacterJoint::axis)("swingAxis", &CharacterJoint::swingAxis)(
        "lowTwistLimit", &CharacterJoint::lowTwistLimit)("highTwistLimit", &CharacterJoint::highTwistLimit)(
        "swing1Limit", &CharacterJoint::swing1Limit)("swing2Limit", &CharacterJoint::swing2Limit)(
        "useDrive", &CharacterJoint::useDrive)("targetRotation", &CharacterJoint::targetRotation)(
        "driveSpring", &CharacterJoint::driveSpring)("driveDamper", &CharacterJoint::driveDamper);
  }

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other) override;
};

}  // namespace Engine
