/*
 * Builds a Bullet ball joint between two bodies, or between one body and the world when there is
 * no other.
 */
#include "engine/physics/PointJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/RigidBody.h"

namespace Engine {

std::unique_ptr<btTypedConstraint> PointJoint::CreateConstraint(RigidBody& own, RigidBody* other) {
  const btTransform fa = FrameIn(0, &own, WorldAnchor(), Vec3::right, Vec3::up, 0);
  const btTransform fb = FrameIn(1, other, WorldConnectedAnchor(), Vec3::right, Vec3::up, 0);
  btRigidBody& rbB = other ? *other->handle() : btTypedConstraint::getFixedBody();
  // A ball joint leaves turning free, so only the frames' origins are passed on.
  auto j = std::make_unique<btPoint2PointConstraint>(*own.handle(), rbB, fa.getOrigin(), fb.getOrigin());
  if (solverIterations > 0) j->setOverrideNumSolverIterations(solverIterations);
  return j;
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::PointJoint)
