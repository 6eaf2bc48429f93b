#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/ParticleSystem.h"

namespace Orvik::Effect {

// On a blood spray: where its drops land, splashes are left (copies of the templates, laid on
// the surface and turned with what was hit) that go again after a while.
class BloodParticleCollision : public Engine::Component {
  ORVIK_COMPONENT(BloodParticleCollision)
 public:
  std::vector<std::string> EffectsOnCollision;  // splash templates
  float DestroyTimeDelay = 5;
  float Offset = 0;  // along the surface normal

  static void DeclareFields(auto& f) {
    using B = BloodParticleCollision;
    f("EffectsOnCollision", &B::EffectsOnCollision)("DestroyTimeDelay", &B::DestroyTimeDelay)("Offset", &B::Offset);
  }

  void OnParticleCollision(Engine::GameObject& other) override;

 private:
  Engine::ParticleSystem* Particles();
  std::vector<Engine::ParticleCollisionEvent> collisionEvents_;
  Engine::Ref<Engine::ParticleSystem> particles_;
};

}  // namespace Orvik::Effect
