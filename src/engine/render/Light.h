#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"

namespace Engine {

enum class LightShadows { None, Hard, Soft };

// The sun: a directional light shining along its object's +Z, optionally casting shadows.
class Light : public Component {
  ORVIK_COMPONENT(Light)

 public:
  Light();
  ~Light() override;

  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.9f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;  // 1: shadowed parts get ambient light only
  float shadowBias = 0.002f;
  float shadowNormalBias = 0.03f;

  static void DeclareFields(auto& f) {
    f("color", &Light::color)("intensity", &Light::intensity)("shadows", &Light::shadows)(
        "shadowStrength", &Light::shadowStrength)("shadowBias", &Light::shadowBias)(
        "shadowNormalBias", &Light::shadowNormalBias);
  }

  // The first active light; null when the scene has none.
  static Light* main();
  static const std::vector<Light*>& allInstances() { return InstanceList<Light>::All(); }
  Vector3 direction() const;  // towards where the light goes

  size_t registrySlot = 0;
};

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::LightShadows, {Engine::LightShadows::None, "None"}, {Engine::LightShadows::Hard, "Hard"},
                 {Engine::LightShadows::Soft, "Soft"})
