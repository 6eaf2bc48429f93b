/*
 * Turns the strike events of attack clips into a timed flag on the doll's controller: a hand or a
 * foot event raises `is_hand_atk`, and a delayed call lowers it again.
 */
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

void RagdollAnimTrigger::SetAttackHand() { OpenStrike(); }

void RagdollAnimTrigger::SetAttackFoot() { OpenStrike(); }

void RagdollAnimTrigger::OpenStrike() {
  auto* c = Controller();
  if (!c) return;
  c->is_hand_atk = true;
  // A blow that meets nobody is over once the limb has swung through.
  Engine::Ref<Orvik::Controller::RagdollController> doll(c);
  // Cancelling first restarts the countdown: with 0.4 s windows, a second strike at 0.3 s stays
  // open until 0.7 s instead of being cut off at 0.4 s.
  CancelInvoke("CloseStrike");
  Invoke("CloseStrike", strikeSeconds, [doll] {
    if (auto* d = doll.Get()) d->is_hand_atk = false;
  });
}

ORVIK_REGISTER_COMPONENT(RagdollAnimTrigger)

}  // namespace Orvik::Ragdoll
