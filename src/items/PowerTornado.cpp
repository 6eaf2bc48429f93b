/*
 * Pushes a doll limb that stays in the volume toward the centre and round it, and lifts it.
 * OnTriggerStay passes the contact to ApplyWhirl, which filters by layer and limb reporter, lets
 * the doll go limp and adds forces along the two directions WhirlDirections computes. Nothing is
 * remembered between calls, so the push lasts as long as the contact.
 */
#include "items/PowerTornado.h"

#include <algorithm>

#include "common/LayerGame.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "items/TriggerAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Power {

using Engine::Vector3;
using Orvik::Utils::LayerGame;

ORVIK_REGISTER_COMPONENT(PowerTornado)

void WhirlDirections(const Vector3& position, const Vector3& centre, Vector3& toCentre, Vector3& tangent) {
  // Height is dropped, so the pull stays level: from (3, 5, 0) to a centre at the origin, toCentre
  // is (-1, 0, 0) and the tangent (0, 0, -1).
  const Vector3 flat(centre.x - position.x, 0, centre.z - position.z);
  const float len = glm::length(flat);
  // On the axis itself both directions become zero instead of dividing by zero.
  toCentre = len > 0.00001f ? flat / len : Vector3(0);
  const Vector3 t = glm::cross(toCentre, Vector3(0, 2, 0));
  const float tl = glm::length(t);
  tangent = tl > 0.00001f ? t / tl : Vector3(0);
}

bool ApplyWhirl(const Vector3& centre, Engine::Collider& other, float forceApply, Engine::ForceMode mode,
                float upwardForce, float damping) {
  const int layer = other.gameObject()->layer();
  if (layer != LayerGame::Ragdoll_path && layer != LayerGame::Item) return false;
  Engine::LimbContactReporter* reporter = Orvik::Helper::TriggerAction::ReporterOf(other);
  if (!reporter) return false;
  if (auto* handle = reporter->LimbComponent<Orvik::Action::DraggerDoll>(); handle && handle->Parent) {
    if (auto* receiver = handle->Parent->damageReciver.Get()) receiver->isGetDamage = true;
    handle->Parent->dragging = true;
  }
  if (Engine::RagdollAnimator* ragdoll = reporter->ragdoll()) ragdoll->SetFreeFall(true);
  Engine::RigidBody* body = reporter->body();
  if (!body) return true;
  // The factor stops at 0, so a long frame can halt the bone but not reverse it.
  if (damping > 0) body->SetVelocity(body->velocity() * std::max(0.0f, 1 - damping * Engine::Time::deltaTime()));
  Vector3 d, t;
  WhirlDirections(other.transform().position(), centre, d, t);
  body->AddForce((2.0f * d + t) * forceApply, mode);
  if (upwardForce != 0) body->AddForce(Vector3(0, upwardForce, 0), mode);
  return true;
}

void PowerTornado::OnTriggerStay(Engine::Collider& other) {
  ApplyWhirl(transform().position(), other, forceApply, forceMode, upwardForce);
}

}  // namespace Orvik::Power
