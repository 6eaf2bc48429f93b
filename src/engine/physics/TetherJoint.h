#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// A rope's length: the anchor and the connected anchor may come as close as they like but
// never farther apart than `maxDistance`. Solved by Bullet with every other constraint, so a
// heavy body on a long chain of light ones is held by this one row, not through the chain.
class TetherJoint : public Joint {
  ORVIK_COMPONENT(TetherJoint)
 public:
  float maxDistance = 1.0f;
  int solverIterations = 0;

  static void DeclareFields(auto& f) {
    Joint::DeclareFields(f);
    f("maxDistance", &TetherJoint::maxDistance)("solverIterations", &TetherJoint::solverIterations);
  }

  // The anchors' distance now.
  float Distance() const;

 protected:
  std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other) override;
};

}  // namespace Engine
