#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// Holds the two bodies in the pose they had when the joint was set up.
class FixedJoint : public Joint {
  ORVIK_COMPONENT(FixedJoint)
 public:
  static void DeclareFields(auto& f) { Joint::DeclareFields(f); }

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other) override;
};

}  // namespace Engine
