#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace Orvik::Data {

// The effect (and sound) a projectile leaves on what it hits, chosen by the tag of that object.
struct HitImpactAction {
  std::string tag;
  std::string impactFx;  // object template of the effect
  Engine::AudioClipRef clip;

  static void DeclareFields(auto& f) {
    f("tag", &HitImpactAction::tag)("impactFx", &HitImpactAction::impactFx)("clip", &HitImpactAction::clip);
  }
};

}  // namespace Orvik::Data
