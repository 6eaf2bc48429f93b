#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace Engine {
class Animator;
class RagdollAnimator;
}
namespace Orvik::Controller {
class RagdollController;
}
namespace Orvik::Helper {
class RagdollAttachBone;
}
namespace Orvik::Action::Receiver {
class ActionRagdollDamageReciver;
}

namespace Orvik::Action {

class DraggerDoll;

// The doll's posture: how stiff its muscles and joints are every frame, when a fallen doll
// gets up and how long that takes, which animation the standing doll shows, and how it goes
// limp when it dies. At start it gives every physical bone a drag handle linked to that
// bone's voxel attachment, and it answers bone lookups for damage, attachments, AI and aiming.
class ActionDragDoll : public Engine::Component {
  ORVIK_COMPONENT(ActionDragDoll)
 public:
  std::string ragdoll_id = "ragdoll_1";
  Engine::Ref<Receiver::ActionRagdollDamageReciver> damageReciver;
  Engine::Ref<Engine::RagdollAnimator> ragdoll;
  float dragPower = 1.5f;
  float posForceDrag = 0.2f;
  Engine::Ref<Engine::GameObject> rtBalancePoint;
  bool changeMusclesPower = true;
  bool autoGetUp = true;
  uint32_t groundMaskForGetup = ~(1u << 8);
  bool animate = true;
  float toGetUpElapsed = 0;
  float initialMuscles = 0.8f;
  float initConfigSpring = 7000;
  float hipSpringInit = 10000;
  bool dragging = false;
  bool is_play_anim = true;
  float delay_count_getup = 20;
  float toWaitGetUp = 0;
  bool isGetting = false;
  bool initialized = false;
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  Engine::Ref<Engine::GameObject> boneLeftFoot;
  Engine::Ref<Engine::GameObject> boneRightFoot;
  std::vector<Engine::Ref<DraggerDoll>> lstBoneRagdoll;
  std::vector<Engine::Ref<Orvik::Helper::RagdollAttachBone>> ragdollAttachBones;
  std::map<std::string, Engine::Ref<Orvik::Helper::RagdollAttachBone>> dictBoneAttach;

  void Start() override;
  void Update() override;

  Engine::Routine InitAction();
  void CheckGetUp();
  void AutoGetUpCode(float delay);
  void StopComputeAutoGetUp();
  // Limp muscles and free fall.
  void SetDead();
  // Destroys every bone object of the doll, torn-off limbs included.
  void DestroyAllPath();
  Engine::GameObject* GetBoneByAttach(const Engine::GameObject* trsAttach) const;
  Orvik::Helper::RagdollAttachBone* GetAttachById(const std::string& id) const;
  Engine::GameObject* GetBoneAliveNearest(const Engine::Vector3& pos) const;
  std::vector<DraggerDoll*> GetBoneAttack() const;
  bool IsFalling() const;
  bool IsGetting() const { return isGetting; }
  bool Initialized() const { return initialized; }
  // The pelvis bone of the physical ragdoll.
  Engine::GameObject* GetRootBone() const;
  float HipSpringInit() const { return hipSpringInit; }
  void SetHipSpringInit(float spring) { hipSpringInit = spring; }

  void SetAnimIdle();
  void SetAnimWalk();
  void SetAnimBurn();
  void SetAnimShoot();
  void SetAnimImpact();
  void SetAnimHandAtk();
  void ResetValueAnim();

  // Falling: idle, or the flailing fall while held or burning.
  void ComputeAnimate();
  // Standing: walking, burning or nothing.
  void CheckAnimationAction();

  static void DeclareFields(auto& f) {
    using A = ActionDragDoll;
    f("ragdoll_id", &A::ragdoll_id)("damageReciver", &A::damageReciver)("ragdoll", &A::ragdoll)("dragPower", &A::dragPower)(
        "posForceDrag", &A::posForceDrag)("rtBalancePoint", &A::rtBalancePoint)(
        "changeMusclesPower", &A::changeMusclesPower)("autoGetUp", &A::autoGetUp)(
        "groundMaskForGetup", &A::groundMaskForGetup)("animate", &A::animate)(
        "toGetUpElapsed", &A::toGetUpElapsed)("initialMuscles", &A::initialMuscles)(
        "initConfigSpring", &A::initConfigSpring)("dragging", &A::dragging)("is_play_anim", &A::is_play_anim)(
        "delay_count_getup", &A::delay_count_getup)("toWaitGetUp", &A::toWaitGetUp)("isGetting", &A::isGetting)(
        "initialized", &A::initialized)("ragdollController", &A::ragdollController)(
        "boneLeftFoot", &A::boneLeftFoot)("boneRightFoot", &A::boneRightFoot)(
        "ragdollAttachBones", &A::ragdollAttachBones);
    f.template Property<float>(
        "HipSpringInit", [](const A& a) { return a.HipSpringInit(); }, [](A& a, float v) { a.SetHipSpringInit(v); });
  }

 private:
  void ComputeGetUp();
  void BeginGetUp();
  Engine::Animator* AnimatorOrNone() const;
  // Every action parameter off but this one, which goes on, with the animator running.
  void SetOnlyAnim(const char* parameter);
};

}  // namespace Orvik::Action
