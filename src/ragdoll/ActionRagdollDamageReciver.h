#pragma once
#include <string>
#include <unordered_map>

#include "common/vDamage.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"
#include "engine/ragdoll/RagdollEventReceiver.h"
#include "engine/render/Material.h"

namespace Engine {
class LimbContactReporter;
}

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
  float timeHitChange = 0;
  float timeRechange = 3;
  float currentFallAtPower = 15;
  std::string clipDrop;
  std::string clipHit;
  bool isGettingDamageExplose = false;

  static void DeclareFields(auto& f) {
    using R = ActionRagdollDamageReciver;
    f("layerMaskRecive", &R::layerMaskRecive)("isGetDamage", &R::isGetDamage)("FallAtPower", &R::FallAtPower)(
        "scale_ApplyDamage", &R::scale_ApplyDamage)("timeRechange", &R::timeRechange)("clipDrop", &R::clipDrop)(
        "clipHit", &R::clipHit);
  }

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
};

}  // namespace Orvik::Action::Receiver
