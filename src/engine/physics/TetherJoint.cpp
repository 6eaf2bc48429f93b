#include "engine/physics/TetherJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/RigidBody.h"

namespace Engine {

namespace {

// One row, present only while the two points are at (or within a hair of) the limit: the
// impulse may only pull the points together.
class TetherConstraint : public btTypedConstraint {
 public:
  TetherConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB, btScalar maxDistance)
      : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), pivotA_(pivotA), pivotB_(pivotB), max_(maxDistance) {}

  void getInfo1(btConstraintInfo1* info) override {
    const btVector3 d = WorldB() - WorldA();
    info->m_numConstraintRows = d.length() > max_ - kSlack ? 1 : 0;
    info->nub = 6 - info->m_numConstraintRows;
  }

  void getInfo2(btConstraintInfo2* info) override {
    const btVector3 rA = m_rbA.getCenterOfMassTransform().getBasis() * pivotA_;
    const btVector3 rB = m_rbB.getCenterOfMassTransform().getBasis() * pivotB_;
    const btVector3 d = (m_rbB.getCenterOfMassPosition() + rB) - (m_rbA.getCenterOfMassPosition() + rA);
    const btScalar len = d.length();
    const btVector3 n = len > SIMD_EPSILON ? d / len : btVector3(0, -1, 0);
    const btVector3 angA = rA.cross(n), angB = rB.cross(n);
    for (int i = 0; i < 3; ++i) {
      info->m_J1linearAxis[i] = n[i];
      info->m_J1angularAxis[i] = angA[i];
      info->m_J2linearAxis[i] = -n[i];
      info->m_J2angularAxis[i] = -angB[i];
    }
    // Positive: the points are too far apart and are drawn together at the world's error rate;
    // negative (just inside): they may close that gap this step but no more.
    const btScalar over = len - max_;
    info->m_constraintError[0] = over > 0 ? info->fps * info->erp * over : info->fps * over;
    info->m_lowerLimit[0] = 0;
    info->m_upperLimit[0] = SIMD_INFINITY;
  }

  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

  btVector3 WorldA() const { return m_rbA.getCenterOfMassTransform() * pivotA_; }
  btVector3 WorldB() const { return m_rbB.getCenterOfMassTransform() * pivotB_; }

 private:
  static constexpr btScalar kSlack = 0.02f;
  btVector3 pivotA_, pivotB_;
  btScalar max_;
};

}  // namespace

float TetherJoint::Distance() const { return glm::length(WorldAnchor() - WorldConnectedAnchor()); }

std::unique_ptr<btTypedConstraint> TetherJoint::CreateConstraint(RigidBody& own, RigidBody* other) {
  const btTransform fa = FrameIn(0, &own, WorldAnchor(), Vec3::right, Vec3::up, 0);
  const btTransform fb = FrameIn(1, other, WorldConnectedAnchor(), Vec3::right, Vec3::up, 0);
  btRigidBody& rbB = other ? *other->handle() : btTypedConstraint::getFixedBody();
  auto j = std::make_unique<TetherConstraint>(*own.handle(), rbB, fa.getOrigin(), fb.getOrigin(), std::max(0.0f, maxDistance));
  if (solverIterations > 0) j->setOverrideNumSolverIterations(solverIterations);
  return j;
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::TetherJoint)
