#pragma once
#include "engine/core/Fields.h"
#include "engine/ragdoll/AnimationEventReceiver.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

// Hears the attack clips' strike moments (it sits beside the doll's animator) and opens the
// doll's strike window, which the hand and foot triggers close on their first hit, or which
// closes by itself once the blow has swung through.
class RagdollAnimTrigger : public Engine::Component, public Engine::AnimationEventReceiver {
  ORVIK_COMPONENT(RagdollAnimTrigger)
 public:
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  // Game seconds a strike window stays open when the blow meets nobody.
  float strikeSeconds = 0.4f;

  void Start() override;
  void OnAnimationEvent(const std::string& function) override;
  void SetAttackHand();
  void SetAttackFoot();

  static void DeclareFields(auto& f) {
    f("ragdollController", &RagdollAnimTrigger::ragdollController)("strikeSeconds", &RagdollAnimTrigger::strikeSeconds);
  }

 private:
  Orvik::Controller::RagdollController* Controller();
  void OpenStrike();
};

}  // namespace Orvik::Ragdoll
