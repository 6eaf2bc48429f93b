#pragma once
#include <vector>

#include "common/EffectType.h"
#include "engine/core/Fields.h"
#include "engine/render/ParticleSystem.h"

namespace Orvik::Helper {

// One row of a fire emitter: the status its particles give and the HP it drains per tick.
struct StatusTriggerData {
  Effect_Type effect_Type = Effect_Type::Flame;
  float damagePerSec = 5;
  static void DeclareFields(auto& f) {
    f("effect_Type", &StatusTriggerData::effect_Type)("damagePerSec", &StatusTriggerData::damagePerSec);
  }
};

// On a fire emitter: where its particles touch a doll bone, the part catches fire; where they
// touch an explosive that is set off by what is near it, it goes off.
class TriggerStatusAction : public Engine::Component {
  ORVIK_COMPONENT(TriggerStatusAction)
 public:
  std::vector<StatusTriggerData> dataTriggerAction;

  static void DeclareFields(auto& f) { f("dataTriggerAction", &TriggerStatusAction::dataTriggerAction); }

  void OnParticleCollision(Engine::GameObject& other) override;

 private:
  Engine::ParticleSystem* Particles();
  std::vector<Engine::ParticleCollisionEvent> collisionEvents_;
  Engine::Ref<Engine::ParticleSystem> particles_;
};

}  // namespace Orvik::Helper
