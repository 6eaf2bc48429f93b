#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ragdoll/Animator.h"
#include "ragdoll/ActionDragDoll.h"

namespace Orvik::Ragdoll {
class RagdollMove;
class RagdollEquipment;
class RagdollAnimTrigger;
class RagdollAI;
}  // namespace Orvik::Ragdoll

namespace Orvik::Controller {

// The body paths a doll can lose. The doll templates store these numbers on their bone
// attachments, so they never change.
enum class Break_Path {
  None = 0,
  Ankle_L = 1,
  Ankle_R = 2,
  Knee_L = 3,
  Knee_R = 4,
  Hip_L = 5,
  Hip_R = 6,
  Shouder_L = 7,
  Shouder_R = 8,
  Elbow_L = 9,
  Elbow_R = 10,
  Head = 99
};

// Blood colour; the gray effects are the red ones' identifiers plus 1000.
enum class Color_HP { None = 0, Red = 1, Gray = 2 };

// The doll's root controller: identity, body HP and death, the body paths torn off, blood
// colour and burning, and the one way in for items, the game controller and the AI to the
// doll's other components. Keeps the registry of live dolls for nearest-doll queries.
class RagdollController : public Engine::Component {
  ORVIK_COMPONENT(RagdollController)
 public:
  // Body HP lost with every body path.
  static constexpr float kBreakPathDamage = 20;
  // Hip spring once both legs are cut at the same level: too weak to stand.
  static constexpr float kLegsCutHipSpring = 10;

  float hp_total = 100;
  float min_hp_dead = 30;
  bool is_dead = false;
  Color_HP color_HP = Color_HP::Red;
  float hipSpring = 20000;
  Engine::Ref<Orvik::Action::ActionDragDoll> actionDragDoll;
  Engine::Ref<Engine::Animator> animator;
  float hp_total_origin = 100;
  std::string randomId;
  static inline std::vector<RagdollController*> ragdoll_list;
  std::vector<Break_Path> break_paths;
  bool is_burn = false;
  float timeCreated = 0;  // unscaled real seconds since start-up
  bool is_hand_atk = false;
  bool auto_attack = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetDead();
  void SetBreakBodyPath(Break_Path breakType);
  // Drops the held item once the right arm is gone.
  void CheckBreakHandEquip();
  float GetOffSetHipPin() const;
  // Seconds to get up: longer the more body HP is gone, 4 to 15.
  float CalcuTimeGetUp() const;
  bool HasBreakPath(Break_Path p) const;

  // The registered doll nearest to `pos` by its balance point (living ones only with
  // `aliveOnly`); ties go to the doll registered first; none within 999 units gives none.
  static RagdollController* GetNearest(const Engine::Vector3& pos, bool aliveOnly);
  // The nearest living doll whose id is not in `seftTeam`.
  static RagdollController* GetNearestIgnoreTeam(const Engine::Vector3& pos, const std::vector<std::string>& seftTeam);
  // Destroys every registered doll.
  static void CleanAll();
  // Destroys the doll's bone objects, torn-off limbs included.
  void DestroyPath();

  void SetBurnEffect() { is_burn = true; }
  bool IsBurn() const { return is_burn; }
  void SetAutoAttack() { auto_attack = !auto_attack; }
  bool AutoAttack() const { return auto_attack; }
  bool FindingEquip();
  const std::string& GetRagdollId() const { return randomId; }
  Orvik::Action::ActionDragDoll* GetActionDragDoll() const { return actionDragDoll.Get(); }
  Orvik::Ragdoll::RagdollMove* GetRagdollMove();
  Orvik::Ragdoll::RagdollEquipment* GetRagdollEquipment();
  Orvik::Ragdoll::RagdollAnimTrigger* GetRagdollAnim();
  Orvik::Ragdoll::RagdollAI* GetRagdollAI();
  // The node that moves and is aimed at (the doll's RagdollMove), or none.
  Engine::GameObject* GetTransformPosDoll();
  // The pelvis bone of the physical ragdoll, or none.
  Engine::GameObject* GetRootBoneDoll() const;

  static void DeclareFields(auto& f) {
    using R = RagdollController;
    f("hp_total", &R::hp_total)("min_hp_dead", &R::min_hp_dead)("is_dead", &R::is_dead)("color_HP", &R::color_HP)(
        "hipSpring", &R::hipSpring)("actionDragDoll", &R::actionDragDoll)("animator", &R::animator)(
        "hp_total_origin", &R::hp_total_origin)("randomId", &R::randomId)("break_paths", &R::break_paths)(
        "is_burn", &R::is_burn)("timeCreated", &R::timeCreated)("is_hand_atk", &R::is_hand_atk)(
        "auto_attack", &R::auto_attack);
  }

 private:
  Engine::Ref<Orvik::Ragdoll::RagdollMove> ragdollMove_;
  Engine::Ref<Orvik::Ragdoll::RagdollEquipment> ragdollEquipment_;
  Engine::Ref<Orvik::Ragdoll::RagdollAnimTrigger> ragdollAnimTrigger_;
  Engine::Ref<Orvik::Ragdoll::RagdollAI> ragdollAI_;
  // The doll tree's component stamp when each was last looked for and not found.
  uint64_t ragdollMoveMissedAt_ = ~0ull;
  uint64_t ragdollEquipmentMissedAt_ = ~0ull;
  uint64_t ragdollAnimTriggerMissedAt_ = ~0ull;
  uint64_t ragdollAIMissedAt_ = ~0ull;
};

}  // namespace Orvik::Controller

ORVIK_ENUM_NAMES(Orvik::Controller::Break_Path, {Orvik::Controller::Break_Path::None, "None"},
                 {Orvik::Controller::Break_Path::Ankle_L, "Ankle_L"}, {Orvik::Controller::Break_Path::Ankle_R, "Ankle_R"},
                 {Orvik::Controller::Break_Path::Knee_L, "Knee_L"}, {Orvik::Controller::Break_Path::Knee_R, "Knee_R"},
                 {Orvik::Controller::Break_Path::Hip_L, "Hip_L"}, {Orvik::Controller::Break_Path::Hip_R, "Hip_R"},
                 {Orvik::Controller::Break_Path::Shouder_L, "Shouder_L"},
                 {Orvik::Controller::Break_Path::Shouder_R, "Shouder_R"},
                 {Orvik::Controller::Break_Path::Elbow_L, "Elbow_L"}, {Orvik::Controller::Break_Path::Elbow_R, "Elbow_R"},
                 {Orvik::Controller::Break_Path::Head, "Head"})
ORVIK_ENUM_NAMES(Orvik::Controller::Color_HP, {Orvik::Controller::Color_HP::None, "None"},
                 {Orvik::Controller::Color_HP::Red, "Red"}, {Orvik::Controller::Color_HP::Gray, "Gray"})
