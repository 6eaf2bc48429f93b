#pragma once
// The ears of the scene, normally on the camera: the most recently enabled active listener
// sets where positional sounds are heard from. Without one, the main camera does.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Engine {

class AudioListener : public Component {
  ORVIK_COMPONENT(AudioListener)
 public:
  // The master volume of all sound (0..1).
  static float volume;

  static AudioListener* Current();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
