#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"

namespace Engine {

// Full-screen effects (bloom, vignette, tone mapping) that apply exactly while this component's
// object is active and the quality level allows effects.
class PostEffectsVolume : public Component {
  ORVIK_COMPONENT(PostEffectsVolume)

 public:
  PostEffectsVolume();
  ~PostEffectsVolume() override;

  bool bloom = true;
  float bloomThreshold = 0.85f;
  float bloomIntensity = 0.6f;
  bool vignette = true;
  float vignetteIntensity = 0.25f;
  bool toneMapping = true;
  float exposure = 1.0f;
  float saturation = 1.1f;

  static void DeclareFields(auto& f) {
    f("bloom", &PostEffectsVolume::bloom)("bloomThreshold", &PostEffectsVolume::bloomThreshold)(
        "bloomIntensity", &PostEffectsVolume::bloomIntensity)("vignette", &PostEffectsVolume::vignette)(
        "vignetteIntensity", &PostEffectsVolume::vignetteIntensity)("toneMapping", &PostEffectsVolume::toneMapping)(
        "exposure", &PostEffectsVolume::exposure)("saturation", &PostEffectsVolume::saturation);
  }

  // The active volume (the first one when several are active), or null.
  static PostEffectsVolume* active();
  size_t registrySlot = 0;
};

}  // namespace Engine
