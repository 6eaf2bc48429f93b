#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/DragAction.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

class RagdollMove;
class RagdollEquipment;

enum class AttackType : int32_t { NoneWeapon = 0, Firearm = 1, Stabbing = 2 };

// The doll's mind. Every `time_refresh` seconds it chooses: walk to the nearest free weapon
// while its hand looks for one, else, with auto attack on, go for the nearest living doll of
// another team and, once within reach, fight it in timed rounds with its fists and feet, its
// blade or its firearm. It also runs the one attack the player orders from the action bar.
class RagdollAI : public Engine::Component {
  ORVIK_COMPONENT(RagdollAI)
 public:
  float attackRadius = 3;
  float attackInterval = 1;
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  Engine::Ref<Orvik::Controller::RagdollController> targetDoll;
  Engine::Ref<Orvik::Action::DragAction> targetItem;
  std::vector<std::string> selfTeam;
  AttackType currentAttackType = AttackType::NoneWeapon;
  float time_count = 0;
  float time_refresh = 0.5f;
  // Reach for each way of fighting, between the two dolls' walking roots. The blade's own reach
  // overrides `radiusStabbing`, a flame or acid gun's hit range `radiusFirearm`. Dolls of
  // another size than the one these suit set their own.
  float radiusNoneWeapon = 4;
  float radiusStabbing = 4.5f;
  float radiusFirearm = 48;

  void Start() override;
  void Update() override;

  Engine::Routine ControlAttack(std::function<void()> onComplete);
  void ActionAttackFirearm(bool isFire);
  void ActionAttackMelee();
  // One decision: targets chosen, then acted on.
  void Decide();
  bool IsAttacking() const { return static_cast<bool>(attackRoutine_); }

  static void DeclareFields(auto& f) {
    using A = RagdollAI;
    f("attackRadius", &A::attackRadius)("attackInterval", &A::attackInterval)(
        "ragdollController", &A::ragdollController)("targetDoll", &A::targetDoll)("targetItem", &A::targetItem)(
        "selfTeam", &A::selfTeam)("currentAttackType", &A::currentAttackType)("time_count", &A::time_count)(
        "time_refresh", &A::time_refresh)("radiusNoneWeapon", &A::radiusNoneWeapon)(
        "radiusStabbing", &A::radiusStabbing)("radiusFirearm", &A::radiusFirearm);
    f.template Property<bool>("attacking", [](const A& a) { return a.IsAttacking(); }, [](A&, bool) {});
  }

 private:
  void SearchTarget();
  void Act();
  Engine::Routine AutoAttack();
  // The doll is alive, its walk is stopped, it is not falling and no finger drags it.
  bool CanKeepAttacking();
  bool Standing();
  AttackType HeldType() const;
  RagdollMove* Move() const;
  RagdollEquipment* Equipment() const;
  Engine::Vector3 TargetPosition(Orvik::Controller::RagdollController* target) const;

  // Halts a chase the moment the doll it follows comes within reach.
  void CheckChase();

  Engine::RoutineHandle attackRoutine_;
  // The doll walked after at the last decision: between decisions the walk stops once it is
  // within reach, so two dolls closing on each other meet at arm's length, not in one place.
  Engine::Ref<Orvik::Controller::RagdollController> chasing_;
};

}  // namespace Orvik::Ragdoll

ORVIK_ENUM_NAMES(Orvik::Ragdoll::AttackType, {Orvik::Ragdoll::AttackType::NoneWeapon, "NoneWeapon"},
                 {Orvik::Ragdoll::AttackType::Firearm, "Firearm"}, {Orvik::Ragdoll::AttackType::Stabbing, "Stabbing"})
