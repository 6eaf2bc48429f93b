#pragma once
#include "engine/core/Fields.h"
#include "engine/ragdoll/AnimationEventReceiver.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

// Hears the attack clips' strike moments (it sits beside the doll's animator) and opens the
// doll's strike window, which the hand and foot triggers close on their first hit.
class RagdollAnimTrigger : public Engine::Component, public Engine::AnimationEventReceiver {
  ORVIK_COMPONENT(RagdollAnimTrigger)
 public:
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;

  void Start() override;
  void OnAnimationEvent(const std::string& function) override;
  void SetAttackHand();
  void SetAttackFoot();

  static void DeclareFields(auto& f) { f("ragdollController", &RagdollAnimTrigger::ragdollController); }

 private:
  Orvik::Controller::RagdollController* Controller();
};

}  // namespace Orvik::Ragdoll
