#include "engine/physics/SpringJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

namespace {

// One end of the joint as the solver sees it: velocities predicted to the end of the step
// (forces and gravity included), inverse mass and inertia scaled by the joint's mass scale.
struct End {
  btRigidBody* body = nullptr;
  btVector3 r{0, 0, 0};  // anchor relative to the centre of mass
  btVector3 v{0, 0, 0};
  btVector3 w{0, 0, 0};
  float invMass = 0;
  btMatrix3x3 invInertia = btMatrix3x3::getIdentity() * 0;
  float scale = 1;

  void Init(btRigidBody* b, const btVector3& anchorWorld, float massScale, float dt) {
    body = b;
    scale = massScale;
    if (!b) return;
    r = anchorWorld - b->getCenterOfMassPosition();
    if (b->isStaticOrKinematicObject()) {
      v = b->getLinearVelocity();
      w = b->getAngularVelocity();
      return;
    }
    invMass = b->getInvMass() * massScale;
    invInertia = b->getInvInertiaTensorWorld() * massScale;
    v = b->getLinearVelocity() + b->getTotalForce() * (b->getInvMass() * dt) * b->getLinearFactor();
    w = b->getAngularVelocity() + (b->getInvInertiaTensorWorld() * b->getTotalTorque()) * dt * b->getAngularFactor();
  }
  btVector3 PointVelocity() const { return v + w.cross(r); }
  float K(const btVector3& n) const {
    if (invMass == 0) return 0;
    const btVector3 rn = r.cross(n);
    return invMass + rn.dot(invInertia * rn);
  }
  void Apply(const btVector3& impulse) {
    if (!body || invMass == 0) return;
    // The impulse is scaled so the body reacts as if its mass were divided by the scale.
    body->activate();
    body->applyImpulse(impulse * scale, r);
  }
};

}  // namespace

void SpringJoint::Solve(float dt) {
  if (broken() || dt <= 0 || (spring <= 0 && !limitWithoutSpring)) return;
  RigidBody* own = ownBody();
  if (!own || !own->handle() || !own->handle()->isInWorld()) return;
  RigidBody* other = connectedBody();
  if (other == own) other = nullptr;
  if (other && !other->handle()->isInWorld()) return;

  End a, b;
  const btVector3 pa = ToBt(WorldAnchor());
  const btVector3 pb = ToBt(WorldConnectedAnchor());
  a.Init(own->handle(), pa, massScale(), dt);
  b.Init(other ? other->handle() : nullptr, pb, connectedMassScale(), dt);
  if (own->isKinematic()) a.invMass = 0;

  btVector3 d = pa - pb;
  const float len = d.length();
  if (len < 1e-6f) {
    SetCurrentForce(0);
    return;
  }
  const btVector3 n = d / len;
  const float lo = std::max(0.0f, std::min(minDistance, maxDistance));
  const float hi = std::max(lo, maxDistance);
  const float rate = n.dot(a.PointVelocity() - b.PointVelocity());
  const float k = a.K(n) + b.K(n);
  if (k <= 0) return;

  // Which limit is in play: beyond the maximum we may only pull, below the minimum only push.
  float c;
  bool pullOnly;
  if (len > hi) {
    c = len - hi;
    pullOnly = true;
  } else if (len < lo) {
    c = len - lo;
    pullOnly = false;
  } else {
    // Inside the range: a hard limit still stops a body that would cross it this step.
    if (spring > 0) {
      SetCurrentForce(0);
      return;
    }
    const float toHi = len - hi, toLo = len - lo;
    if (len + rate * dt > hi) {
      c = toHi;
      pullOnly = true;
    } else if (len + rate * dt < lo) {
      c = toLo;
      pullOnly = false;
    } else {
      SetCurrentForce(0);
      return;
    }
  }

  float lambda;
  if (spring > 0) {
    // Implicit spring and damper: stable for any stiffness at this step.
    const float gamma = 1.0f / (dt * (std::max(0.0f, damper) + dt * spring));
    const float bias = c * dt * spring * gamma;
    lambda = -(rate + bias) / (k + gamma);
  } else {
    // Hard limit: remove the approaching speed and a fifth of the overshoot per step.
    // Not yet at the limit, it may close the gap exactly and no further.
    const bool violated = pullOnly ? c > 0 : c < 0;
    const float bias = violated ? 0.2f * c / dt : c / dt;
    lambda = -(rate + bias) / k;
  }
  if (pullOnly) lambda = std::min(lambda, 0.0f);
  else lambda = std::max(lambda, 0.0f);

  const float force = std::abs(lambda) / dt;
  SetCurrentForce(force);
  if (force > breakForce()) {
    Break();
    return;
  }
  a.Apply(n * lambda);
  b.Apply(-n * lambda);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::SpringJoint)
