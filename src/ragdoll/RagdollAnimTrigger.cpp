#include "ragdoll/RagdollAnimTrigger.h"

#include "engine/core/GameObject.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Ragdoll {

void RagdollAnimTrigger::Start() { Controller(); }

Orvik::Controller::RagdollController* RagdollAnimTrigger::Controller() {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  return ragdollController.Get();
}

void RagdollAnimTrigger::OnAnimationEvent(const std::string& function) {
  if (function == "SetAttackHand") SetAttackHand();
  if (function == "SetAttackFoot") SetAttackFoot();
}

void RagdollAnimTrigger::SetAttackHand() {
  if (auto* c = Controller()) c->is_hand_atk = true;
}

void RagdollAnimTrigger::SetAttackFoot() {
  if (auto* c = Controller()) c->is_hand_atk = true;
}

ORVIK_REGISTER_COMPONENT(RagdollAnimTrigger)

}  // namespace Orvik::Ragdoll
