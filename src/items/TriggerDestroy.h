#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// A bullet catcher: shots that hit it are removed, except bouncing ones.
class TriggerDestroy : public Engine::Component {
  ORVIK_COMPONENT(TriggerDestroy)
 public:
  static void DeclareFields(auto&) {}

  void OnCollisionEnter(const Engine::Collision& collision) override;
  // Whether the object is a bouncing projectile (its projectile record says `Bound`).
  static bool IsBouncing(const Engine::GameObject& object);
};

}  // namespace Orvik::Helper
