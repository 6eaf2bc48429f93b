#pragma once
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"

namespace Orvik::Helper {

// Fades the object's first mesh out through a glowing dissolve and then removes the object:
// a burnt or corroded piece that goes up in its status. The voxel drip leaves pieces that carry
// this alone, so a piece that is dissolving is never picked to drip away.
class RunEffectStatus : public Engine::Component {
  ORVIK_COMPONENT(RunEffectStatus)
 public:
  float timeTween = 1;  // seconds of the fade
  Engine::MaterialPtr matEffect;
  std::string propertyName = "_FullGlowDissolveFade";

  static void DeclareFields(auto& f) {
    using R = RunEffectStatus;
    f("timeTween", &R::timeTween)("matEffect", &R::matEffect)("propertyName", &R::propertyName);
  }

  void Start() override;
  void StartRunEffect();
};

}  // namespace Orvik::Helper
