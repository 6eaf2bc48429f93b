/*
 * Welds a body to another, or to the world, with a Bullet fixed constraint.
 */
#include "engine/physics/FixedJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/RigidBody.h"

namespace Engine {

std::unique_ptr<btTypedConstraint> FixedJoint::CreateConstraint(RigidBody& own, RigidBody* other) {
  const btTransform fa = FrameIn(0, &own, WorldAnchor(), Vec3::right, Vec3::up, 0);
  // Both frames share one world anchor and the same axes, so the bodies' relative pose becomes the
  // one held.
  const btTransform fb = FrameIn(1, other, WorldAnchor(), Vec3::right, Vec3::up, 0);
  btRigidBody& rbB = other ? *other->handle() : btTypedConstraint::getFixedBody();
  return std::make_unique<btFixedConstraint>(*own.handle(), rbB, fa, fb);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::FixedJoint)
