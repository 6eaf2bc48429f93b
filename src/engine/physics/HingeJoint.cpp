/*
 * Builds a Bullet hinge from the joint's axis, anchors, limits and motor, converting between
 * degrees and radians.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(RigidBody& own, RigidBody* other) {
  // An axis of (0, 1, 0) gives 1, not below 0.9, so forward replaces the parallel up.
  const Vector3 secondary = std::abs(glm::normalize(axis).y) < 0.9f ? Vec3::up : Vec3::forward;
  // Bullet's hinge turns about the frame's z axis, hence index 2.
  const btTransform fa = FrameIn(0, &own, WorldAnchor(), axis, secondary, 2);
  const btTransform fb = FrameIn(1, other, WorldConnectedAnchor(), axis, secondary, 2);
  btRigidBody& rbB = other ? *other->handle() : btTypedConstraint::getFixedBody();
  auto hinge = std::make_unique<btHingeConstraint>(*own.handle(), rbB, fa, fb, false);
  if (useLimits) hinge->setLimit(limits.min * Deg2Rad, limits.max * Deg2Rad);
  // The motor's limit is an impulse: 10 N*m over 0.02 s becomes 0.2.
  if (useMotor) hinge->enableAngularMotor(true, motor.targetVelocity * Deg2Rad, motor.force * Time::fixedDeltaTime);
  return hinge;
}

float HingeJoint::angle() const {
  auto* h = static_cast<btHingeConstraint*>(constraint());
  return h ? h->getHingeAngle() * Rad2Deg : 0.0f;
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::HingeJoint)
