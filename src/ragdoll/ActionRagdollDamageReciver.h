#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/vDamage.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"
#include "engine/ragdoll/RagdollEventReceiver.h"
#include "engine/render/Material.h"
#include "ragdoll/ActionDragDoll.h"

namespace Engine {
class LimbContactReporter;
struct Collision;
}
namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Action {
class DraggerDoll;
class VoxelDestructAction;
}  // namespace Orvik::Action

namespace Orvik::Action::Receiver {

// Turns what hits a doll into damage: contacts on its limbs (forwarded by the ragdoll), and the
// explicit hits of explosions, projectiles, machines, flame and acid. It decides the HP the
// struck bone loses, whether the limb tears off, whether the doll falls, and shows blood.
class ActionRagdollDamageReciver : public Engine::Component, public Engine::RagdollEventReceiver {
  ORVIK_COMPONENT(ActionRagdollDamageReciver)
 public:
  unsigned layerMaskRecive = ~0u;
  bool isGetDamage = false;  // hit within the last `timeRechange` seconds: the doll stays down
  float FallAtPower = 15;
  float scale_ApplyDamage = 1;
  Engine::Ref<ActionDragDoll> actionDragDoll;
  float timeHitChange = 0;
  float timeRechange = 3;
  float currentFallAtPower = 15;
  std::string clipDrop;  // asset path of the sound of a dragged doll slammed into floor or wall
  std::string clipHit;   // asset path of the sound of something striking the doll
  bool isGettingDamageExplose = false;

  static void DeclareFields(auto& f) {
    using R = ActionRagdollDamageReciver;
    f("layerMaskRecive", &R::layerMaskRecive)("isGetDamage", &R::isGetDamage)("FallAtPower", &R::FallAtPower)(
        "scale_ApplyDamage", &R::scale_ApplyDamage)("timeRechange", &R::timeRechange)("clipDrop", &R::clipDrop)(
        "clipHit", &R::clipHit)("actionDragDoll", &R::actionDragDoll)("timeHitChange", &R::timeHitChange)(
        "currentFallAtPower", &R::currentFallAtPower)("isGettingDamageExplose", &R::isGettingDamageExplose);
    f.template Property<int>("damagePerSecRunning", [](const R& r) { return r.damagePerSecRunning(); },
                             [](R&, int) {});
  }

  void Start() override;
  void Update() override;

  // Contacts and explosions, forwarded by the ragdoll.
  void RagdAnim_LimbContactBegin(Engine::LimbContactReporter& limb) override;
  void RagdAnim_LimbContactEnd(Engine::LimbContactReporter& limb) override;
  void RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter& limb, const std::any& damage, float forceApply,
                                        float upwardsModifier) override;

  // Explicit hits from weapons and hazards.
  void RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter& limb, const vDamage& damage, float forceApply,
                                        float upwardsModifier);
  void RagdAnim_OnReciveDamageArrow(Engine::LimbContactReporter& limb, const vDamage& damage, float forceApply,
                                    float upwardsModifier, bool forceFall);
  void RagdAnim_OnReviceDamageMachine(Engine::LimbContactReporter& limb, const vDamage& damage, float forceApply,
                                      const Engine::Vector3& direct, bool freeFall);
  void RagdAnim_OnReciveDamageFlame(Engine::LimbContactReporter& limb, const vDamage& damage,
                                    const Engine::MaterialPtr& material, int type);
  void RagdAnim_OnReciveDamageAcid(Engine::LimbContactReporter& limb, const vDamage& damage,
                                   const Engine::MaterialPtr& material, int type);

  // The least impact power an object with this tag must bring to hurt.
  static float GetMinFactorEffectDamage(const std::string& tagName);

  // Damage-over-time routines running, one per damaging object.
  int damagePerSecRunning() const { return static_cast<int>(lstTransDamagePerSec.size()); }

  // The doll this receiver belongs to, or none.
  Orvik::Controller::RagdollController* Controller();
  ActionDragDoll* Posture();

 private:
  // The damage-over-time routines, by the instance id of the damaging object's node.
  std::unordered_map<uint64_t, Engine::RoutineHandle> lstTransDamagePerSec;
  Engine::Ref<Orvik::Controller::RagdollController> controller_;
  Engine::AudioClipRef dropSound_, hitSound_;
  bool soundsLoaded_ = false;

  Engine::Routine RagdAnim_ApplyDamagePerSec(Engine::LimbContactReporter* limb, VoxelDestructAction* destructAction,
                                             DraggerDoll* dollBone, uint64_t key);
  // The limb leaves the body; false when its joint was already gone (it still counts as torn).
  void TearOff(Engine::LimbContactReporter& limb);
  // Free fall, the fall animation and limp muscles, with an optional push on the struck limb.
  void KnockDown(Engine::LimbContactReporter& limb, const Engine::Vector3* push);
  // Explosion and arrow share this: carve, drain and maybe tear; whether it ran and whether
  // the limb was torn off now.
  struct ExplosiveHit {
    bool ran = false;
    bool torn = false;
    float force = 0;
  };
  ExplosiveHit ApplyExplosiveHit(Engine::LimbContactReporter& limb, const vDamage& damage, float forceApply,
                                 float upwardsModifier, float minForce, const Engine::Vector3& n);
  void ApplyFlameFromExplosion(Engine::LimbContactReporter& limb, const vDamage& damage);
  void ApplyStatus(Engine::LimbContactReporter& limb, const vDamage& damage, const Engine::MaterialPtr& material,
                   int type);
  void Blood(bool large, const Engine::Vector3& point, const Engine::Vector3& n, Engine::GameObject* parent);
  void PlayHitSound(bool drop);
};

}  // namespace Orvik::Action::Receiver
