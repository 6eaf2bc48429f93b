#pragma once
#include "engine/core/Fields.h"
#include "engine/physics/Collider.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

// A fist or a foot: while the doll's strike window is open, the first limb of another doll it
// meets takes a piercing hit of 10, and the window closes. A kick may also knock the doll down.
class RagdollAttackTrigger : public Engine::Component {
  ORVIK_COMPONENT(RagdollAttackTrigger)
 public:
  static constexpr float kDamage = 10;
  static constexpr float kForceApply = 4;
  static constexpr float kUpwardsModifier = 1;

  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  // A blow from here takes the other doll off its feet (a kick to the legs), not only hurts.
  bool knockDown = false;

  void Start() override;
  // The trigger is only there while the strike window is open: a closed fist costs the physics
  // nothing, and one already resting on the other doll when the window opens meets it anew.
  void FixedUpdate() override;
  void OnTriggerEnter(Engine::Collider& other) override { Strike(other); }
  // True when the strike landed.
  bool Strike(Engine::Collider& other);

  Engine::Ref<Engine::Collider> zone;

  static void DeclareFields(auto& f) {
    f("ragdollController", &RagdollAttackTrigger::ragdollController)("knockDown", &RagdollAttackTrigger::knockDown);
  }
};

}  // namespace Orvik::Ragdoll
