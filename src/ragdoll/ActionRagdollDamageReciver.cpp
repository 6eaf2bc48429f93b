#include "ragdoll/ActionRagdollDamageReciver.h"

#include "engine/ragdoll/LimbContactReporter.h"

namespace Orvik::Action::Receiver {

ORVIK_REGISTER_COMPONENT(ActionRagdollDamageReciver)

// The hits are answered by the damage model; until it is in place they are received and dropped.
void ActionRagdollDamageReciver::RagdAnim_LimbContactBegin(Engine::LimbContactReporter&) {}
void ActionRagdollDamageReciver::RagdAnim_LimbContactEnd(Engine::LimbContactReporter&) {}
void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter& limb,
                                                                  const std::any& damage, float forceApply,
                                                                  float upwardsModifier) {
  if (const auto* d = std::any_cast<vDamage>(&damage))
    RagdAnim_OnReciveDamageExplosive(limb, *d, forceApply, upwardsModifier);
}
void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter&, const vDamage&,
                                                                  float, float) {}
void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageArrow(Engine::LimbContactReporter&, const vDamage&, float,
                                                              float, bool) {}
void ActionRagdollDamageReciver::RagdAnim_OnReviceDamageMachine(Engine::LimbContactReporter&, const vDamage&, float,
                                                                const Engine::Vector3&, bool) {}
void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageFlame(Engine::LimbContactReporter&, const vDamage&,
                                                              const Engine::MaterialPtr&, int) {}
void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageAcid(Engine::LimbContactReporter&, const vDamage&,
                                                             const Engine::MaterialPtr&, int) {}

float ActionRagdollDamageReciver::GetMinFactorEffectDamage(const std::string& tagName) {
  static const std::unordered_map<std::string, float> dictMinFactorEffectDamage = {
      {"bullet", 0.001f}, {"stabbing", 15}, {"paper", 20}, {"metal", 20}, {"arrow", 10}};
  auto it = dictMinFactorEffectDamage.find(tagName);
  return it == dictMinFactorEffectDamage.end() ? 30.f : it->second;
}

}  // namespace Orvik::Action::Receiver
