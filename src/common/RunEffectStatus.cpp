/*
 * Waits briefly after start, swaps the first mesh's material for a private copy and tweens one
 * float on it from 1 to 0, then destroys the object. Without a mesh or a material it stops early
 * and the object stays.
 */
#include "common/RunEffectStatus.h"

#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(RunEffectStatus)

namespace {
// The object has settled into the scene before the fade begins.
constexpr float kStartDelay = 0.1f;
}  // namespace

void RunEffectStatus::Start() {
  Invoke("StartRunEffect", kStartDelay, [this] { StartRunEffect(); });
}

void RunEffectStatus::StartRunEffect() {
  auto* renderer = gameObject()->GetComponentInChildren<Engine::MeshRenderer>(true);
  if (!renderer || !matEffect) return;
  renderer->gameObject()->SetActive(true);
  // Cloned so that pieces sharing matEffect fade independently of each other.
  Engine::MaterialPtr fade = matEffect->Clone();
  const std::string property = propertyName.empty() ? std::string("_FullGlowDissolveFade") : propertyName;
  fade->SetFloat(property, 1);
  renderer->SetMaterial(fade);
  // OnComplete captures this raw pointer, so the tween is linked to the object.
  Engine::GameObject* self = gameObject();
  Engine::Tween::Float(1, 0, timeTween, [fade, property](float v) { fade->SetFloat(property, v); })
      .SetLink(self)
      .OnComplete([self] { Engine::World::Destroy(self); });
}

}  // namespace Orvik::Helper
