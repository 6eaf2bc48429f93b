/*
 * Gives traps their shared lookups: a push direction, and the way from a touched collider to the
 * doll's damage receiver. ReporterOf finds the bone's reporter and ReceiverOf takes it from there;
 * either may return null, which callers must expect.
 */
#include "items/TriggerAction.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(TriggerAction)

Engine::Vector3 TriggerAction::Direction(const Engine::Vector3& from, const Engine::Vector3& to) {
  const Engine::Vector3 d = to - from;
  const float length = glm::length(d);
  // Dividing by a length near zero would give huge or invalid numbers. An offset of (3, 4, 0) has
  // length 5 and gives (0.6, 0.8, 0).
  return length > 0.00001f ? d / length : Engine::Vector3(0);
}

Engine::LimbContactReporter* TriggerAction::ReporterOf(Engine::Collider& collider) {
  if (auto* r = collider.gameObject()->GetComponent<Engine::LimbContactReporter>()) return r;
  if (Engine::RigidBody* body = collider.attachedRigidbody())
    return body->gameObject()->GetComponent<Engine::LimbContactReporter>();
  return nullptr;
}

Orvik::Action::Receiver::ActionRagdollDamageReciver* TriggerAction::ReceiverOf(Engine::LimbContactReporter* reporter) {
  if (!reporter) return nullptr;
  auto* handle = reporter->LimbComponent<Orvik::Action::DraggerDoll>();
  if (!handle || !handle->Parent) return nullptr;
  return handle->Parent->damageReciver.Get();
}

}  // namespace Orvik::Helper
