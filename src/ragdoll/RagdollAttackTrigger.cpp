/*
 * Turns a touch between one doll's striking limb and another doll's bone into a single hit. The
 * controller's is_hand_atk flag is the shared state: FixedUpdate copies it to the collider,
 * contacts go to Strike, and a landed strike clears it, which shuts out every trigger that shares
 * the controller.
 */
#include "ragdoll/RagdollAttackTrigger.h"

#include "common/LayerGame.h"
#include "common/vDamage.h"
#include "engine/core/GameObject.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Ragdoll {

void RagdollAttackTrigger::Start() {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  if (!zone) zone = gameObject()->GetComponent<Engine::Collider>();
  // Called by hand so that the collider agrees with the flag before the first physics step.
  FixedUpdate();
}

void RagdollAttackTrigger::FixedUpdate() {
  Engine::Collider* c = zone.Get();
  if (!c) return;
  const bool open = ragdollController && ragdollController->is_hand_atk;
  if (c->enabled() != open) c->SetEnabled(open);
}

bool RagdollAttackTrigger::Strike(Engine::Collider& other) {
  Orvik::Controller::RagdollController* self = ragdollController.Get();
  // Tested again here because the collider follows the flag only at the next FixedUpdate: a second
  // contact in the same step finds it already cleared.
  if (!self || !self->is_hand_atk) return false;
  Engine::GameObject* object = other.gameObject();
  if (object->layer() != Orvik::Utils::LayerGame::Ragdoll_path) return false;
  auto* bone = object->GetComponent<Orvik::Action::DraggerDoll>();
  Orvik::Controller::RagdollController* target = bone ? bone->GetRagdoll() : nullptr;
  if (!target || target == self) return false;
  auto* limb = object->GetComponent<Engine::LimbContactReporter>();
  if (!limb) return false;
  Orvik::Action::ActionDragDoll* posture = target->GetActionDragDoll();
  Orvik::Action::Receiver::ActionRagdollDamageReciver* receiver = posture ? posture->damageReciver.Get() : nullptr;

  Orvik::Action::vDamage damage;
  damage.damageValue = kDamage;
  damage.damageValuePerSec = 0;
  damage.hitPosition = other.ClosestPointOnBounds(transform().position());
  damage.posSender = transform().position();
  if (receiver) receiver->RagdAnim_OnReciveDamageArrow(*limb, damage, kForceApply, kUpwardsModifier, knockDown);
  // The window is spent even if the target has no receiver to take the damage.
  self->is_hand_atk = false;
  return true;
}

ORVIK_REGISTER_COMPONENT(RagdollAttackTrigger)

}  // namespace Orvik::Ragdoll
