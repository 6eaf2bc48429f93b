/*
 * Turns pose errors into Bullet impulses that drive bodies toward target rotations and places.
 * Rotation gaps become axis-angle vectors, a damped spring turns each gap and the current velocity
 * into the velocity wanted after the step, and the difference is applied as an impulse. Muscles
 * push two bodies against each other, while pins push one body from outside. Nothing is kept
 * between calls, so the caller passes the current pose and step each time.
 */
#include "engine/ragdoll/RagdollMotor.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/physics/PhysicsConvert.h"

namespace Engine {

namespace {

// Impulses this small are not worth waking a resting body for.
constexpr float kWakeImpulse = 1e-4f;

void ApplyAngular(btRigidBody& b, const btVector3& impulse) {
  // Tiny impulses are dropped for awake bodies too; comparing squares spares a root.
  if (impulse.length2() < kWakeImpulse * kWakeImpulse) return;
  if (!b.isActive()) b.activate(true);
  b.applyTorqueImpulse(impulse);
}

}  // namespace

Vector3 RagdollMotor::RotationError(const Quaternion& from, const Quaternion& to) {
  Quaternion d = to * glm::inverse(from);
  // q and -q are the same rotation; the flip picks the short way, so a 350 degree turn becomes 10
  // degrees the other way.
  if (d.w < 0) d = -d;
  const Vector3 v(d.x, d.y, d.z);
  const float s = glm::length(v);
  if (s < 1e-7f) return Vector3(0);
  const float angle = 2.0f * std::atan2(s, d.w);
  return v * (angle / s);
}

Vector3 RagdollMotor::SpringVelocity(const Vector3& error, const Vector3& velocity, float k, float dt) {
  // v' = v + dt (k (e - dt v') - c v'), c = 2 sqrt(k): solved for v'.
  const float c = 2.0f * std::sqrt(std::max(k, 0.0f));
  // Taking the spring at the end of the step keeps stiff springs from blowing up. With k = 100, dt
  // = 0.02, error 1 and no velocity: 2 / 1.44, about 1.39.
  return (velocity + error * (k * dt)) / (1.0f + c * dt + k * dt * dt);
}

void RagdollMotor::Muscle(btRigidBody& child, btRigidBody& parent, const Quaternion& childRotation,
                          const Quaternion& parentRotation, const Quaternion& target, float stiffness, float dt,
                          float relax, float inertia) {
  if (stiffness <= 0 || dt <= 0) return;
  const Quaternion desired = parentRotation * target;
  const Vector3 error = RotationError(childRotation, desired);
  const btVector3 wc = child.getAngularVelocity();
  const btVector3 wp = parent.getAngularVelocity();
  const Vector3 rel = FromBt(wc - wp);
  const Vector3 change = (SpringVelocity(error, rel, stiffness, dt) - rel) * relax;
  if (inertia > 0) {
    // The limb and what hangs from it turn as one; the joints pass the turn along.
    const btVector3 impulse = ToBt(change) * inertia;
    ApplyAngular(child, impulse);
    // The opposite impulse on the parent leaves the pair's total angular momentum unchanged.
    ApplyAngular(parent, -impulse);
    return;
  }
  // The impulse that changes the relative spin by `change` with the two bodies pushing on
  // each other: (I_c^-1 + I_p^-1)^-1 change.
  const btMatrix3x3 k = child.getInvInertiaTensorWorld() + parent.getInvInertiaTensorWorld();
  // Two bodies that cannot turn give a zero matrix, which has no inverse.
  if (std::abs(k.determinant()) < 1e-12f) return;
  const btVector3 impulse = k.inverse() * ToBt(change);
  ApplyAngular(child, impulse);
  ApplyAngular(parent, -impulse);
}

void RagdollMotor::PinRotation(btRigidBody& body, const Quaternion& rotation, const Quaternion& target,
                               float stiffness, float dt, float inertia) {
  if (stiffness <= 0 || dt <= 0) return;
  const Vector3 w = FromBt(body.getAngularVelocity());
  const Vector3 change = SpringVelocity(RotationError(rotation, target), w, stiffness, dt) - w;
  if (inertia > 0) {
    ApplyAngular(body, ToBt(change) * inertia);
    return;
  }
  const btMatrix3x3& inv = body.getInvInertiaTensorWorld();
  if (std::abs(inv.determinant()) < 1e-12f) return;
  ApplyAngular(body, inv.inverse() * ToBt(change));
}

void RagdollMotor::PinPosition(btRigidBody& body, const Vector3& position, const Vector3& target,
                               const Vector3& targetVelocity, float stiffness, float dt, float mass, float lift) {
  if (stiffness <= 0 || dt <= 0 || body.getInvMass() <= 0) return;
  // Velocity is measured relative to the moving target, so damping does not drag the body behind
  // it.
  const Vector3 v = FromBt(body.getLinearVelocity()) - targetVelocity;
  const Vector3 change = SpringVelocity(target - position, v, stiffness, dt) - v;
  const float m = mass > 0 ? mass : 1.0f / body.getInvMass();
  // `lift` is an upward force, made an impulse by dt.
  const btVector3 impulse = ToBt(change) * m + btVector3(0, lift * dt, 0);
  if (impulse.length2() < kWakeImpulse * kWakeImpulse) return;
  if (!body.isActive()) body.activate(true);
  body.applyCentralImpulse(impulse);
}

}  // namespace Engine
