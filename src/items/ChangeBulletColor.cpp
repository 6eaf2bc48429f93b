#include "items/ChangeBulletColor.h"

#include "common/LayerGame.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(ChangeBulletColor)

using Orvik::Utils::LayerGame;

void ChangeBulletColor::Awake() {
  authored_ = transform().localScale();
  transform().SetLocalScale(authored_ * scale);
  Engine::GameObject* target = targetObject ? targetObject.Get() : gameObject();
  if (auto* renderer = target->GetComponentInChildren<Engine::MeshRenderer>(true)) material = renderer->material();
  SetRandomColor();
}

// The colour is drawn as a byte per channel and shown as the ball's base colour (an additive
// tint of whole bytes would wash every ball out to white).
void ChangeBulletColor::SetRandomColor() {
  if (!material) return;
  const float r = Engine::Random::Range(0.0f, 255.0f), g = Engine::Random::Range(0.0f, 255.0f),
              b = Engine::Random::Range(0.0f, 255.0f);
  material->SetColor("_Color", Engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1));
}

void ChangeBulletColor::OnCollisionEnter(const Engine::Collision& collision) {
  if (!collision.gameObject || !material) return;
  const int layer = collision.gameObject->layer();
  if (layer != LayerGame::Floor && layer != LayerGame::Wall_Ceil) return;
  scale += 0.1f;
  const Engine::Vector3 grown = transform().localScale() * scale;
  if (grown.x <= authored_.x * max_size) transform().SetLocalScale(grown);
  SetRandomColor();
}

}  // namespace Orvik::Data
