#pragma once
#include "engine/render/Material.h"
#include "engine/core/Fields.h"

namespace Orvik::Data {

// A bouncing ball that starts small and grows, with a new random colour, on every bounce off
// the floor or a wall.
class ChangeBulletColor : public Engine::Component {
  ORVIK_COMPONENT(ChangeBulletColor)
 public:
  Engine::Ref<Engine::GameObject> targetObject;
  Engine::MaterialPtr material;
  float scale = 0.7f;

  static void DeclareFields(auto& f) {
    using C = ChangeBulletColor;
    f("targetObject", &C::targetObject)("scale", &C::scale);
  }

  void Awake() override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

 private:
  void SetRandomColor();
};

}  // namespace Orvik::Data
