#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace Orvik {

// Plays its clip once when its object starts, on the sound channel named like the object.
class AutoPlaySound : public Engine::Component {
  ORVIK_COMPONENT(AutoPlaySound)
 public:
  Engine::AudioClipRef clipAutoPlay;

  static void DeclareFields(auto& f) { f("clipAutoPlay", &AutoPlaySound::clipAutoPlay); }

  void Start() override;
};

}  // namespace Orvik
