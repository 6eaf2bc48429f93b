/*
 * Builds the Bullet six-axis constraint behind a ragdoll limb joint: position locked, three angles
 * limited, and optional springs pulling toward a target pose. CreateConstraint copies the public
 * fields into the constraint, so later changes to them need a rebuild through Refresh, except the
 * target, which SetTargetRotation passes to the live constraint.
 */
#include "engine/physics/CharacterJoint.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

std::unique_ptr<btTypedConstraint> CharacterJoint::CreateConstraint(RigidBody& own, RigidBody* other) {
  const btTransform fa = FrameIn(0, &own, WorldAnchor(), axis, swingAxis, 0);
  const btTransform fb = FrameIn(1, other, WorldConnectedAnchor(), axis, swingAxis, 0);
  btRigidBody& rbB = other ? *other->handle() : btTypedConstraint::getFixedBody();
  auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*own.handle(), rbB, fa, fb, RO_XYZ);
  j->setLinearLowerLimit(btVector3(0, 0, 0));
  j->setLinearUpperLimit(btVector3(0, 0, 0));
  // Sorted because Bullet treats a lower limit above the upper one as a free axis.
  const float lo = std::min(lowTwistLimit, highTwistLimit) * Deg2Rad;
  const float hi = std::max(lowTwistLimit, highTwistLimit) * Deg2Rad;
  const float s1 = std::abs(swing1Limit) * Deg2Rad;
  // The middle axis of an XYZ order must stay inside +-90 degrees.
  const float s2 = std::min(std::abs(swing2Limit) * Deg2Rad, 1.5f);
  j->setAngularLowerLimit(btVector3(lo, -s2, -s1));
  j->setAngularUpperLimit(btVector3(hi, s2, s1));
  // Limbs lean on their limits all the time; stiffer stops keep them from sinking past.
  for (int i = 3; i < 6; ++i) j->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);
  if (useDrive && driveSpring > 0) {
    for (int i = 3; i < 6; ++i) {
      j->enableSpring(i, true);
      j->setStiffness(i, driveSpring);
      j->setDamping(i, driveDamper);
    }
    j->setEquilibriumPoint(3, targetRotation.x * Deg2Rad);
    // Axis 4 takes z and axis 5 takes y, matching the limits above, where the second angle holds
    // swing2 and the third swing1.
    j->setEquilibriumPoint(4, targetRotation.z * Deg2Rad);
    j->setEquilibriumPoint(5, targetRotation.y * Deg2Rad);
  }
  return j;
}

void CharacterJoint::SetTargetRotation(const Vector3& e) {
  targetRotation = e;
  // With no constraint yet or the drive off, the stored value waits for the next CreateConstraint.
  if (auto* j = static_cast<btGeneric6DofSpring2Constraint*>(constraint()); j && useDrive) {
    j->setEquilibriumPoint(3, e.x * Deg2Rad);
    j->setEquilibriumPoint(4, e.z * Deg2Rad);
    j->setEquilibriumPoint(5, e.y * Deg2Rad);
  }
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::CharacterJoint)
