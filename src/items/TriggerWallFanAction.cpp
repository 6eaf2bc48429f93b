/*
 * Pushes doll limbs that stay inside a trigger volume along one direction and keeps their doll
 * limp meanwhile. Start works out direction_force from the two markers, and nothing here
 * recomputes it when they move. OnTriggerStay then passes from the collider to its limb reporter,
 * from there to the doll's flags and animator, and last to the limb's body with the strength
 * ForceAt gives.
 */
#include "items/TriggerWallFanAction.h"

#include <algorithm>

#include "common/LayerGame.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(TriggerWallFanAction)

void TriggerWallFanAction::Start() {
  if (posStart && posEnd)
    direction_force = Direction(posStart->transform().position(), posEnd->transform().position());
}

float TriggerWallFanAction::ForceAt(float distance) const {
  // A zero maxDistance counts as ratio 1, which avoids the division and gives no force. With 10
  // and 10, a limb at distance 4 gets 10 * (1 - 0.4) = 6, and from 10 outwards it gets 0.
  const float ratio = maxDistance != 0 ? distance / maxDistance : 1.0f;
  if (ratio < 0) return forceApply;
  return forceApply * (1 - std::min(ratio, 1.0f));
}

void TriggerWallFanAction::OnTriggerStay(Engine::Collider& other) {
  if (other.gameObject()->layer() != Orvik::Utils::LayerGame::Ragdoll_path) return;
  Engine::LimbContactReporter* reporter = ReporterOf(other);
  if (!reporter) return;
  // The wind takes the doll: it stays down and limp while it is blown.
  if (auto* handle = reporter->LimbComponent<Orvik::Action::DraggerDoll>(); handle && handle->Parent) {
    // Either flag makes ActionDragDoll::CheckGetUp zero its get-up wait while the doll is in free
    // fall.
    if (auto* receiver = handle->Parent->damageReciver.Get()) receiver->isGetDamage = true;
    handle->Parent->dragging = true;
  }
  if (Engine::RagdollAnimator* ragdoll = reporter->ragdoll()) ragdoll->SetFreeFall(true);
  const float f = ForceAt(glm::distance(transform().position(), other.transform().position()));
  if (Engine::RigidBody* body = reporter->body(); body && f != 0) body->AddForce(f * direction_force, forceMode);
}

}  // namespace Orvik::Helper
