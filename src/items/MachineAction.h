#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "items/TriggerAction.h"

namespace Orvik::Action {

// An animated machine (saw bench, press): a doll bone entering its volume switches it on, it
// may jolt, and with `autoDeactive` it switches off again 4 s later, re-arming its traps.
class MachineAction : public Engine::Component {
  ORVIK_COMPONENT(MachineAction)
 public:
  static constexpr float kDeactiveDelay = 4.0f;

  bool addForceWhenActive = false;
  bool autoActive = false;
  bool autoDeactive = true;
  Engine::Ref<Engine::Animator> animMachine;
  Engine::Ref<Engine::RigidBody> rigidMachine;
  Engine::Ref<Engine::Collider> colliderActive;
  Engine::Ref<Engine::Collider> colliderDeactive;
  std::vector<Engine::Ref<Orvik::Helper::TriggerAction>> triggerActions;
  std::string anim_name_deactive = "deactive";
  std::string anim_name_active = "active";
  bool was_active = false;

  static void DeclareFields(auto& f) {
    using M = MachineAction;
    f("addForceWhenActive", &M::addForceWhenActive)("autoActive", &M::autoActive)("autoDeactive", &M::autoDeactive)(
        "animMachine", &M::animMachine)("rigidMachine", &M::rigidMachine)("colliderActive", &M::colliderActive)(
        "colliderDeactive", &M::colliderDeactive)("triggerActions", &M::triggerActions)(
        "anim_name_deactive", &M::anim_name_deactive)("anim_name_active", &M::anim_name_active)(
        "was_active", &M::was_active);
  }

  void Start() override;
  void OnTriggerEnter(Engine::Collider& other) override;

  void SetAnimActive();
  void SetAnimDeactive();
  void SetTriggerAction(bool is_active);
  void AddRandomForce();
  void DeactiveTrigger() { SetAnimDeactive(); }
  // On: the last state played was the active one.
  bool IsOn() const { return on_; }

 private:
  bool on_ = false;
};

}  // namespace Orvik::Action
