/*
 * Moves an arrow by setting its position each frame, between a weapon that may itself be moving
 * and a fixed target point. Update runs three states: flying home while returning is set, flying
 * out while a target is held, and otherwise resting with the weapon's rotation. Reaching the
 * target switches to returning, and reaching home clears the target. SetDataOnFire prepares a
 * flight, while SetTarget gives it somewhere to go.
 */
#include "items/YonduProjectile.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(YonduProjectile)

using Engine::Vector3;

namespace {
constexpr float kArrived = 1e-10f;  // squared distance

Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxStep) {
  const Vector3 d = to - from;
  const float len = glm::length(d);
  // Returning the target itself makes the last step land exactly, and the tiny-length test keeps
  // the division below from a zero length.
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d / len * maxStep;
}
}  // namespace

void YonduProjectile::SetDataOnFire(Projectiles_Type type, float mass, float damage, const Vector3& forceAdd,
                                    Engine::ForceMode forceMode) {
  ProjectileData::SetDataOnFire(type, mass, damage, forceAdd, forceMode);
  // Update places the arrow itself, so the body must not be driven by forces at the same time.
  if (Engine::RigidBody* body = rigidbodyProjectile.Get()) body->SetKinematic(true);
  // Every flight strikes each limb afresh.
  struck_.clear();
}

void YonduProjectile::SetTarget(const Vector3& posTarget) {
  // All three components must be negative infinity; a vector with only one or two of them is still
  // taken as a target.
  if (std::isinf(posTarget.x) && posTarget.x < 0 && std::isinf(posTarget.y) && posTarget.y < 0 &&
      std::isinf(posTarget.z) && posTarget.z < 0)
    return;
  target = posTarget;
}

void YonduProjectile::Update() {
  Engine::GameObject* origin = originTras.Get();
  if (!origin) {
    Engine::World::Destroy(gameObject());
    return;
  }
  Engine::Transform& t = transform();
  const float dt = Engine::Time::deltaTime();
  const Vector3 home = origin->transform().position();
  Vector3 destination = home;
  if (returning) {
    // Home is read anew each frame, so the arrow follows a moving weapon. At returnSpeed 10 and a
    // frame of 0.02 s it covers 0.2.
    t.SetPosition(MoveTowards(t.position(), home, returnSpeed * dt));
    const Vector3 d = t.position() - home;
    if (glm::dot(d, d) < kArrived) {
      // A target set while the arrow is still returning is dropped here too, so a new one has to
      // come after arrival.
      target.reset();
      returning = false;
      was_origin = true;
      gameObject()->SetParent(origin->parent(), true);
    }
  } else if (target) {
    was_origin = false;
    destination = *target;
    t.SetPosition(MoveTowards(t.position(), *target, speed * dt));
    const Vector3 d = t.position() - *target;
    if (glm::dot(d, d) < kArrived) returning = true;
  }
  // The sweep runs only in launched flight; at rest it is begun again each frame from where the
  // arrow is.
  if (launched_ && !was_origin) SweepTo(t.position());
  else BeginSweep();

  if (was_origin && !returning) {
    t.SetRotation(origin->transform().rotation());
  } else {
    const Vector3 look = destination - t.position();
    // On arrival the look vector is nearly zero and gives no direction, so the last rotation
    // stays.
    if (glm::dot(look, look) > kArrived) t.SetRotation(Engine::LookRotation(look));
  }
}

}  // namespace Orvik::Data
