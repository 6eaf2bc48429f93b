#include "items/TriggerDestroy.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(TriggerDestroy)

bool TriggerDestroy::IsBouncing(const Engine::GameObject& object) {
  // Read through the declared fields, so any projectile record (and its kinds that derive
  // from it) answers without this catcher knowing their classes.
  for (const auto& c : object.components()) {
    if (!c) continue;
    const Engine::Json fields = Engine::WriteComponentFields(*c);
    if (auto it = fields.find("projectiles_Type"); it != fields.end() && *it == "Bound") return true;
  }
  return false;
}

void TriggerDestroy::OnCollisionEnter(const Engine::Collision& collision) {
  Engine::GameObject* object = collision.gameObject;
  if (!object || object->tag() != "bullet" || IsBouncing(*object)) return;
  Engine::World::Destroy(object);
}

}  // namespace Orvik::Helper
