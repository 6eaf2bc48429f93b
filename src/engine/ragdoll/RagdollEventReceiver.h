#pragma once
#include <any>

namespace Engine {

class LimbContactReporter;

// Implemented by a component on a ragdoll's event target: the ragdoll forwards its limbs'
// contacts and explosion hits to it. `damage` is whatever the caller of the explosion passed
// (the game's damage record).
class RagdollEventReceiver {
 public:
  virtual ~RagdollEventReceiver() = default;
  virtual void RagdAnim_LimbContactBegin(LimbContactReporter& limb) = 0;
  virtual void RagdAnim_LimbContactEnd(LimbContactReporter& limb) = 0;
  virtual void RagdAnim_OnReciveDamageExplosive(LimbContactReporter& limb, const std::any& damage, float forceApply,
                                                float upwardsModifier) = 0;
};

}  // namespace Engine
