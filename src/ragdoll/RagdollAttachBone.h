#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "common/EffectType.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "ragdoll/RagdollController.h"

namespace VoxelDestruction {
class VoxelObject;
}
namespace Orvik::Action {
class ActionDragDoll;
}

namespace Orvik::Helper {

// One lasting status (fire, acid) on one body part.
struct StatusEffectData {
  Effect_Type status = Effect_Type::None;
  float duration = 2;  // drain ticks left before it spreads to the neighbouring parts
  float damage = 0;    // bone HP lost per drain tick
  Engine::MaterialPtr materialEffect;
  bool was_apply_other = false;  // it has spread already
};

// Binds one body part's voxel model to its physical bone: the model follows the bone, the
// part holds bone HP and bleeds it away, tears off or dies when its HP or its voxels run out,
// and reports each loss to the doll. Also knows its neighbouring bones, along which burning
// and acid spread.
class RagdollAttachBone : public Engine::Component {
  ORVIK_COMPONENT(RagdollAttachBone)
 public:
  bool auto_attach_done = true;
  Engine::Ref<Engine::GameObject> target;  // root of this part's voxel model
  std::string unique_id_target;
  float dismemberAtPower = 1000;
  static inline std::map<std::string, Engine::Ref<RagdollAttachBone>> dict_id;
  Orvik::Controller::Break_Path break_Type = Orvik::Controller::Break_Path::None;
  float hp_path = 100;
  bool is_break = false;
  bool is_dead_if_break = false;
  float min_active_decrease_hp = 60;
  float min_deactive_decrease_hp = 20;
  float hp_drain_effect = 1;
  float time_count_injure = 0;
  float delay_time_drain_hp = 1;
  bool is_dead = false;
  std::map<Effect_Type, StatusEffectData> statusEffectDatas;
  Engine::Ref<Engine::GameObject> effectDrippingLow;
  Engine::Ref<Engine::GameObject> effectDrippingFast;
  float origin_hp = 100;
  Engine::Ref<Orvik::Action::ActionDragDoll> actionDragDoll;
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  Engine::Ref<VoxelDestruction::VoxelObject> voxelTargetDestroy;
  std::vector<Engine::Ref<Engine::GameObject>> lstChildsBone;
  Engine::Ref<Engine::GameObject> parentBone;
  bool is_avaiable_voxel = true;
  Engine::Ref<Engine::GameObject> effectBurn;
  Engine::Vector3 lastNormalize{0};

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  static RagdollAttachBone* GetByID(const std::string& id_target);
  void GenerateTargetUID();
  // Takes a hit; returns the tear-off threshold (0: any damaging hit tears the part off).
  float RecalculateDismember(Orvik::Controller::RagdollController* ragdollController, float hitDamg,
                             const Engine::Vector3& posHit, const Engine::Vector3& normalize);
  void SetBoneBreak(Orvik::Controller::RagdollController* ragdollController);
  void ResetTimeCount() { time_count_injure = 0; }
  bool IsAvaiableVoxel() const { return is_avaiable_voxel; }

  void RagdollCheckHpBreak(bool isDead);
  void SetBreakBoneWhenDead();
  void SetNoneInteractableBone();
  // Frees the part's bone from the body as a tear-off does, but reports nothing to the doll:
  // a restored sandbox sets the doll's health and lost paths itself. False when already loose.
  bool TearLooseWithoutReport();
  void FindBoneChildToBreak(Engine::GameObject* bone);
  // A lasting status: the first of its type starts ticking, a repeat only costs `hitDamg`.
  // Returns the part's tear-off threshold at full HP.
  float ApplyDamageStatus(Orvik::Controller::RagdollController* ragdollController, float hitDamg, float damgPerSec,
                          const Engine::MaterialPtr& material, Effect_Type type);
  // Shows the statuses on the model; with `isCoundTime` (a drain tick) they also drain HP,
  // count down and spread.
  void CheckSatusDripping(bool isCoundTime);
  void CreateEffectBurn();
  void ApplyDamageStatusToNearBone(const StatusEffectData& data);
  bool HasStatus(Effect_Type type) const { return statusEffectDatas.contains(type); }

  // The part's voxel model under `target`, looked up once.
  VoxelDestruction::VoxelObject* Model();

  static void DeclareFields(auto& f) {
    using R = RagdollAttachBone;
    f("auto_attach_done", &R::auto_attach_done)("target", &R::target)("unique_id_target", &R::unique_id_target)(
        "dismemberAtPower", &R::dismemberAtPower)("break_Type", &R::break_Type)("hp_path", &R::hp_path)(
        "is_break", &R::is_break)("is_dead_if_break", &R::is_dead_if_break)(
        "min_active_decrease_hp", &R::min_active_decrease_hp)("min_deactive_decrease_hp", &R::min_deactive_decrease_hp)(
        "hp_drain_effect", &R::hp_drain_effect)("time_count_injure", &R::time_count_injure)(
        "delay_time_drain_hp", &R::delay_time_drain_hp)("is_dead", &R::is_dead)("origin_hp", &R::origin_hp)(
        "actionDragDoll", &R::actionDragDoll)("lstChildsBone", &R::lstChildsBone)("parentBone", &R::parentBone)(
        "is_avaiable_voxel", &R::is_avaiable_voxel)("lastNormalize", &R::lastNormalize);
    f.template Property<bool>("burning", [](const R& r) { return r.HasStatus(Effect_Type::Flame); },
                              [](R&, bool) {});
    f.template Property<bool>("acid", [](const R& r) { return r.HasStatus(Effect_Type::Acid); }, [](R&, bool) {});
  }

 private:
  Engine::Routine StartUp();
  void FindNeighbours();
  // The doll's controller: the one of the last hit, else the posture's.
  Orvik::Controller::RagdollController* Controller();
  void UpdateDripping();
  // A model with no pieces left kills the part, and keeps reporting it at every tick.
  void CheckModel();
  void TickStatus(StatusEffectData& data, bool isCoundTime);
};

}  // namespace Orvik::Helper
