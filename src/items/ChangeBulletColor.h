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
  // The ball stops growing at this multiple of its authored size: the factors grow without end,
  // and a ball the size of the room is no longer a ball in it.
  float max_size = 3;

  static void DeclareFields(auto& f) {
    using C = ChangeBulletColor;
    f("targetObject", &C::targetObject)("scale", &C::scale)("max_size", &C::max_size);
  }

  void Awake() override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

 private:
  void SetRandomColor();
  Engine::Vector3 authored_{1};
};

}  // namespace Orvik::Data
