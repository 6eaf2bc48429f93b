#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// Angle range of a hinge, in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
  static void DeclareFields(auto& f) { f("min", &JointLimits::min)("max", &JointLimits::max); }
};

// Drives a hinge toward an angular speed (degrees/s) with at most `force` (N*m).
struct JointMotor {
  float targetVelocity = 0;
  float force = 0;
  static void DeclareFields(auto& f) { f("targetVelocity", &JointMotor::targetVelocity)("force", &JointMotor::force); }
};

// Turns about one axis (local to the object) through the anchor; optional limits and motor.
class HingeJoint : public Joint {
  ORVIK_COMPONENT(HingeJoint)
 public:
  Vector3 axis{1, 0, 0};
  bool useLimits = false;
  JointLimits limits;
  bool useMotor = false;
  JointMotor motor;

  // Current angle from the starting pose, in degrees.
  float angle() const;
  // Applies changed limits and motor to a running joint.
  void Refresh() { MarkDirty(); }

  static void DeclareFields(auto& f) {
    Joint::DeclareFields(f);
    f("axis", &HingeJoint::axis)("useLimits", &HingeJoint::useLimits)("limits", &HingeJoint::limits)(
        "useMotor", &HingeJoint::useMotor)("motor", &HingeJoint::motor);
  }

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other) override;
};

}  // namespace Engine
