/*
 * Turns particle hits into short-lived splash objects. The callback asks the particle system for
 * its hits on the struck object, then spawns every listed template at up to two of them, under the
 * game controller's effect container if there is a controller. Each splash is scheduled for
 * removal as soon as it is made.
 */
#include "control/BloodParticleCollision.h"

#include "control/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace Orvik::Effect {

ORVIK_REGISTER_COMPONENT(BloodParticleCollision)

Engine::ParticleSystem* BloodParticleCollision::Particles() {
  if (!particles_) particles_ = gameObject()->GetComponent<Engine::ParticleSystem>();
  return particles_.Get();
}

void BloodParticleCollision::OnParticleCollision(Engine::GameObject& other) {
  Engine::ParticleSystem* ps = Particles();
  if (!ps) return;
  // The buffer is a member reused between calls, so only the first `events` entries are read.
  const int events = ps->GetCollisionEvents(other, collisionEvents_);
  if (events <= 0) return;
  auto* controller = Orvik::Controller::GameController::Get();
  Engine::GameObject* container = controller ? controller->GetEffectContainer() : nullptr;
  const Engine::Quaternion rotation = other.transform().rotation();
  // Two splashes at most from one landing: a spray that hits a wall all at once stays cheap.
  for (int i = 0; i < std::min(events, 2); ++i) {
    const Engine::ParticleCollisionEvent& e = collisionEvents_[static_cast<size_t>(i)];
    // With Offset 0.02 and a normal pointing up, a hit at y 1 puts the splash at y 1.02.
    const Engine::Vector3 at = e.intersection + e.normal * Offset;
    for (const std::string& name : EffectsOnCollision) {
      Engine::GameObject* splash = Engine::Templates::Instantiate(name, container, at, rotation);
      if (splash) Engine::World::Destroy(splash, DestroyTimeDelay);
    }
  }
}

}  // namespace Orvik::Effect
