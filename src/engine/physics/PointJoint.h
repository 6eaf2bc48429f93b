#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// A ball joint: the anchor and the connected anchor are held on one point and the bodies turn
// freely about it. Chains of light links between heavy ends (ropes) need more solver passes
// than the world gives every constraint; `solverIterations` above 0 asks for that many for this
// joint alone.
class PointJoint : public Joint {
  ORVIK_COMPONENT(PointJoint)
 public:
  int solverIterations = 0;

  static void DeclareFields(auto& f) {
    Joint::DeclareFields(f);
    f("solverIterations", &PointJoint::solverIterations);
  }

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other) override;
};

}  // namespace Engine
