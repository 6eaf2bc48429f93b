/*
 * Keeps one Bullet body per component and maps settings, velocities, poses and forces onto it.
 * Damping, axis factors, gravity and sleep thresholds reach Bullet at once through
 * ApplyMaterialState, while changes to shape, mass, centre of mass or flags set dirty_ and queue
 * the body with PhysicsWorld for a rebuild. Poses are read from Bullet but written through the
 * Transform or, for a kinematic body, held as a move target. The force methods all end in AddForce
 * and AddTorque, which turn away non-finite input, kinematic bodies and bodies that ignore forces.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

// The body starts on an empty shape because Bullet needs one before any collider is gathered.
// There is no motion state, so poses are read straight from the body's world transform.
RigidBody::RigidBody() {
  emptyShape_ = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, emptyShape_.get(), btVector3(1, 1, 1));
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(this);
  body_->setUserIndex(1);
  body_->setSleepingThresholds(0.1f, 0.1f);
}

RigidBody::~RigidBody() {
  // Instance rather than Get, so destroying a body never creates a world.
  if (auto* w = PhysicsWorld::Instance(); w && registered_) w->RemoveBody(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void RigidBody::IgnoreCollision(RigidBody& other, bool ignore) {
  if (&other == this) return;
  // Bullet keeps an ignore list on each object, so both sides are told.
  body_->setIgnoreCollisionCheck(other.body_.get(), ignore);
  other.body_->setIgnoreCollisionCheck(body_.get(), ignore);
}

void RigidBody::OnDisable() {
  if (auto* w = PhysicsWorld::Instance()) w->RemoveBody(*this);
}

bool RigidBody::CheckFinite(const Vector3& v, const char* what) const {
  if (IsFinite(v)) return true;
  // One flag serves all kinds of input: once it is set, further refusals are silent.
  if (!warnedNonFinite_) {
    Log::Warningf("RigidBody on '{}': ignored a non-finite {}", gameObject() ? gameObject()->name() : "?", what);
    warnedNonFinite_ = true;
  }
  return false;
}

namespace {
// An unregistered body is not queued; its dirty_ flag stays set.
void Requeue(RigidBody& b, bool registered) {
  if (!registered) return;
  if (auto* w = PhysicsWorld::Instance()) w->QueueBody(b);
}
}  // namespace

void RigidBody::SetMass(float mass) {
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Warningf("RigidBody on '{}': mass must be above zero", gameObject() ? gameObject()->name() : "?");
    return;
  }
  // Impulses given before the next rebuild must already see the new mass.
  inertia_ *= mass / mass_;
  mass_ = mass;
  // A kinematic body only stores the values: a non-zero mass in Bullet would let the solver push
  // it.
  if (!isKinematic_) {
    body_->setMassProps(mass_, ToBt(inertia_));
    // setMassProps changes only the local inertia; torques use the world-space one, which must be
    // refreshed here.
    body_->updateInertiaTensor();
    // Bullet stores gravity as a force, so it must be set again after the mass. Going from mass 2
    // to 4 with the old force would halve the fall acceleration.
    ApplyMaterialState();
  }
  dirty_ = true;
  Requeue(*this, registered_);
}

void RigidBody::SetDrag(float drag) {
  if (!std::isfinite(drag)) return;
  drag_ = std::max(0.0f, drag);
  // Clears the cached step length, without which ApplyMaterialState would skip the damping
  // conversion and keep the old drag.
  appliedDampingDt_ = 0;
  ApplyMaterialState();
}

void RigidBody::SetAngularDrag(float drag) {
  if (!std::isfinite(drag)) return;
  angularDrag_ = std::max(0.0f, drag);
  appliedDampingDt_ = 0;
  ApplyMaterialState();
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  ApplyMaterialState();
  // A sleeping body is not integrated and would hang in place until something woke it.
  if (use) body_->activate();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  dirty_ = true;
  // Moving bodies need convex shapes, kinematic ones may use triangle meshes.
  for (Collider* c : colliders_) c->MarkShapeDirty();
  Requeue(*this, registered_);
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  // Must come first: it sets the factors, 0 on a frozen axis, that the velocities are multiplied
  // by below. With X frozen, (3, 1, 0) becomes (0, 1, 0).
  ApplyMaterialState();
  // Frozen axes stop at once.
  btVector3 v = body_->getLinearVelocity() * body_->getLinearFactor();
  btVector3 w = body_->getAngularVelocity() * body_->getAngularFactor();
  body_->setLinearVelocity(v);
  body_->setAngularVelocity(w);
}

void RigidBody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  collisionMode_ = mode;
  dirty_ = true;
  Requeue(*this, registered_);
}

void RigidBody::SetMaxAngularVelocity(float w) {
  if (std::isfinite(w) && w >= 0) maxAngularVelocity_ = w;
}

void RigidBody::SetDetectCollisions(bool detect) {
  if (detect == detectCollisions_) return;
  detectCollisions_ = detect;
  dirty_ = true;
  Requeue(*this, registered_);
}

void RigidBody::SetSleepThreshold(float threshold) {
  // A negative threshold would put a negative number under the square root in ApplyMaterialState.
  if (!std::isfinite(threshold) || threshold < 0) return;
  sleepThreshold_ = threshold;
  ApplyMaterialState();
}

// Safe to repeat, and needed again whenever mass, inertia, gravity or the step length changes,
// since the values set here derive from them.
void RigidBody::ApplyMaterialState() {
  const float dt = PhysicsWorld::Instance() ? PhysicsWorld::Instance()->lastStepDt() : 0.02f;
  if (appliedDampingDt_ != dt) {
    // Per step a velocity keeps 1 / (1 + drag * dt) of itself; Bullet damps by
    // (1 - d)^dt, so d = 1 - (1 / (1 + drag * dt))^(1 / dt).
    auto convert = [dt](float drag) {
      if (drag <= 0 || dt <= 0) return 0.0f;
      // With drag 1 and dt 0.02, keep is 1 / 1.02 = 0.980 and the damping 1 - 0.980^50, about
      // 0.628; Bullet's 0.372^0.02 gives 0.980 back.
      const double keep = 1.0 / (1.0 + drag * dt);
      return static_cast<float>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
    };
    body_->setDamping(convert(drag_), convert(angularDrag_));
    appliedDampingDt_ = dt;
  }
  auto axis = [this](RigidbodyConstraints f) { return HasFlag(constraints_, f) ? 0.0f : 1.0f; };
  body_->setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX), axis(RigidbodyConstraints::FreezePositionY),
                                   axis(RigidbodyConstraints::FreezePositionZ)));
  body_->setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX), axis(RigidbodyConstraints::FreezeRotationY),
                                    axis(RigidbodyConstraints::FreezeRotationZ)));
  // We hand every body its gravity, so the world's own setting never overrides ours.
  body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const Vector3 g = PhysicsWorld::Instance() ? PhysicsWorld::Instance()->gravity() : Vector3(0, -9.81f, 0);
  body_->setGravity(useGravity_ && !isKinematic_ ? ToBt(g) : btVector3(0, 0, 0));
  // Kinetic energy per unit mass e = v^2 / 2, so the speed threshold is sqrt(2 e); turning,
  // e = w I w / 2m, so the turning threshold is sqrt(2 e m / I) about the hardest axis to
  // turn. A small limb may so turn faster than a crate before it counts as moving: taking
  // the speed for both kept jittering limbs of a doll at rest awake.
  const float v = std::sqrt(2.0f * sleepThreshold_);
  const float perMass = std::max({inertia_.x, inertia_.y, inertia_.z}) / mass_;
  // A threshold of 0.005 gives v = 0.1. Mass 2 with a largest inertia of 0.02 has perMass 0.01, so
  // w = sqrt(0.01 / 0.01) = 1. A vanishing inertia falls back to v, as the division would give a
  // huge limit.
  const float w = perMass > 1e-6f && std::isfinite(perMass) ? std::sqrt(2.0f * sleepThreshold_ / perMass) : v;
  body_->setSleepingThresholds(v, w);
}

// ---------------------------------------------------------------- velocities and pose

Vector3 RigidBody::velocity() const { return FromBt(body_->getLinearVelocity()); }

void RigidBody::SetVelocity(const Vector3& v) {
  if (!CheckFinite(v, "velocity") || isKinematic_) return;
  // The factor keeps frozen axes at zero, which Bullet's setter does not do itself.
  body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());
  body_->activate();
}

Vector3 RigidBody::angularVelocity() const { return FromBt(body_->getAngularVelocity()); }

void RigidBody::SetAngularVelocity(const Vector3& w) {
  if (!CheckFinite(w, "angular velocity") || isKinematic_) return;
  body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
  body_->activate();
}

Vector3 RigidBody::GetPointVelocity(const Vector3& p) const {
  // Despite its name, the Bullet call wants an offset from the centre of mass in world axes.
  // Turning at (0, 2, 0), a point at offset (1, 0, 0) adds (0, 0, -2) to the linear velocity.
  const btVector3 rel = ToBt(p) - body_->getCenterOfMassPosition();
  return FromBt(body_->getVelocityInLocalPoint(rel));
}

// Bullet's origin is the centre of mass, so the turned offset is taken off to get the object's
// origin. With offset (0, 1, 0) and no rotation, a Bullet origin of (5, 3, 0) gives (5, 2, 0).
Vector3 RigidBody::position() const {
  const btTransform& t = body_->getWorldTransform();
  return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * comOffset_;
}

Quaternion RigidBody::rotation() const { return FromBt(body_->getWorldTransform().getRotation()); }

void RigidBody::SetPosition(const Vector3& p) {
  if (!CheckFinite(p, "position")) return;
  // Only the Transform is written; position() reads Bullet and gives the old pose until the
  // world's sync carries the move over.
  transform().SetPosition(p);
}

void RigidBody::SetRotation(const Quaternion& r) {
  if (!IsFinite(r)) return;
  transform().SetRotation(r);
}

void RigidBody::MovePosition(const Vector3& p) {
  if (!CheckFinite(p, "position")) return;
  if (!isKinematic_) {
    SetPosition(p);
    return;
  }
  // The target is a whole pose, so the first call fills in the half it was not given. A rotation
  // already set by MoveRotation is kept, and the two may come in either order.
  if (!hasMoveTarget_) moveRotation_ = rotation();
  movePosition_ = p;
  hasMoveTarget_ = true;
}

void RigidBody::MoveRotation(const Quaternion& r) {
  if (!IsFinite(r)) return;
  if (!isKinematic_) {
    SetRotation(r);
    return;
  }
  if (!hasMoveTarget_) movePosition_ = position();
  moveRotation_ = glm::normalize(r);
  hasMoveTarget_ = true;
}

void RigidBody::SetCenterOfMass(const Vector3& local) {
  if (!CheckFinite(local, "centre of mass")) return;
  centerOfMass_ = local;
  customCenterOfMass_ = true;
  dirty_ = true;
  Requeue(*this, registered_);
}

void RigidBody::ResetCenterOfMass() {
  // centerOfMass_ itself is left as it was, so the getter still returns the custom value until a
  // rebuild replaces it.
  customCenterOfMass_ = false;
  dirty_ = true;
  Requeue(*this, registered_);
}

Vector3 RigidBody::worldCenterOfMass() const { return FromBt(body_->getCenterOfMassPosition()); }

Vector3 RigidBody::inertiaTensor() const { return inertia_; }

// ---------------------------------------------------------------- forces

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  if (!CheckFinite(force, "force") || isKinematic_ || ignoresForces_) return;
  const btVector3 f = ToBt(force);
  body_->activate();
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(f); break;
    // Bullet divides by the mass, so multiplying first cancels it: 2 on a mass of 4 is applied as
    // force 8.
    case ForceMode::Acceleration: body_->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
      // Setting the velocity directly bypasses the mass and also Bullet's own use of the linear
      // factor, so the factor is applied by hand.
      body_->setLinearVelocity(body_->getLinearVelocity() + f * body_->getLinearFactor());
      break;
  }
}

// Turns by the simulated rotation, since the Transform may show an interpolated one.
void RigidBody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!CheckFinite(torque, "torque") || isKinematic_ || ignoresForces_) return;
  const btVector3 t = ToBt(torque);
  body_->activate();
  // Acceleration and velocity change ignore the inertia: scale by it on the way in.
  const btMatrix3x3 inertiaWorld = body_->getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force: body_->applyTorque(t); break;
    // With a world inertia of 0.5 about Y, an acceleration of 4 is applied as torque 2, which
    // Bullet divides back to 4.
    case ForceMode::Acceleration: body_->applyTorque(inertiaWorld * t); break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      body_->setAngularVelocity(body_->getAngularVelocity() + t * body_->getAngularFactor());
      break;
  }
}

void RigidBody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

// Splits the push into a central force and the torque r x force about the centre of mass. A force
// of (0, 0, 10) at r = (1, 0, 0) gives torque (0, -10, 0).
void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  if (!CheckFinite(force, "force") || !CheckFinite(worldPosition, "force position") || isKinematic_) return;
  const Vector3 r = worldPosition - worldCenterOfMass();
  // Passed unscaled: AddForce accounts for the mass in each mode, whereas the torque below must be
  // scaled here.
  AddForce(force, mode);
  const Vector3 torque = glm::cross(r, force);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Impulse: AddTorque(torque, mode); break;
    // Mass-independent modes: the torque a force of mass x force would give.
    case ForceMode::Acceleration: AddTorque(torque * mass_, ForceMode::Force); break;
    case ForceMode::VelocityChange: AddTorque(torque * mass_, ForceMode::Impulse); break;
  }
}

// Without colliders the result is the centre of mass. On equal distances the earlier collider
// wins.
Vector3 RigidBody::ClosestSurfacePoint(const Vector3& point) const {
  bool any = false;
  Vector3 best = worldCenterOfMass();
  float bestD = 0;
  for (Collider* c : colliders_) {
    const Vector3 p = c->ClosestPoint(point);
    const float d = glm::length(p - point);
    if (!any || d < bestD) {
      best = p;
      bestD = d;
      any = true;
    }
  }
  return best;
}

Vector3 RigidBody::ClosestPointOnBounds(const Vector3& point) const {
  bool any = false;
  Vector3 best = worldCenterOfMass();
  float bestD = 0;
  for (Collider* c : colliders_) {
    // Triggers do not count; a body with nothing else yields its centre of mass.
    if (c->isTrigger()) continue;
    const Vector3 p = c->ClosestPointOnBounds(point);
    const float d = glm::length(p - point);
    if (!any || d < bestD) {
      best = p;
      bestD = d;
      any = true;
    }
  }
  return best;
}

void RigidBody::AddExplosionForce(float explosionForce, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!std::isfinite(explosionForce) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
      !CheckFinite(position, "explosion centre") || isKinematic_)
    return;
  const Vector3 nearest = ClosestSurfacePoint(position);
  const float distance = glm::length(nearest - position);
  float scale = 1.0f;
  if (radius > 0) {
    if (distance > radius) return;
    // Force 400 with radius 10 and distance 2.5 scales by 0.75 to 300, reaching 0 at the radius.
    // Zero or negative radii skip both falloff and cutoff.
    scale = 1.0f - distance / radius;
  }
  // Only the direction uses the lowered centre; distance was measured from the real one. A surface
  // point 2 to the side with a modifier of 2 is pushed up at 45 degrees.
  const Vector3 centre = position - Vec3::up * upwardsModifier;
  Vector3 dir = nearest - centre;
  // A blast inside a collider can coincide with the nearest point. Normalizing a zero vector would
  // give NaN, so the centre of mass and then straight up stand in.
  if (glm::dot(dir, dir) < 1e-12f) dir = worldCenterOfMass() - centre;
  if (glm::dot(dir, dir) < 1e-12f) dir = Vec3::up;
  AddForceAtPosition(glm::normalize(dir) * (explosionForce * scale), nearest, mode);
}

// ---------------------------------------------------------------- sleeping

void RigidBody::RebuildShape() {
  dirty_ = true;
  Requeue(*this, registered_);
}

void RigidBody::Sleep() {
  if (isKinematic_) return;
  // Both velocities are cleared, or the body would resume its old motion on waking.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

// Forced, because a plain activate() skips kinematic bodies.
void RigidBody::WakeUp() { body_->activate(true); }

bool RigidBody::IsSleeping() const { return body_->getActivationState() == ISLAND_SLEEPING; }

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::RigidBody)
