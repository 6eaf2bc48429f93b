#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Helper {

// An on-screen frame-time readout in the top-left corner; logs an error while the rate is
// below 10 frames per second. Switched by the stored "fps" setting (1 on; absent or 0 off), read
// each frame so a switch in the settings takes effect at once.
class FPSDisplay : public Engine::Component {
  ORVIK_COMPONENT(FPSDisplay)
 public:
  float deltaTime = 0;  // smoothed real frame time, seconds

  static void DeclareFields(auto& f) { f("deltaTime", &FPSDisplay::deltaTime); }

  // "12.5 ms (80 fps)" for a smoothed frame time.
  static std::string FormatReadout(float frameSeconds);

  static bool IsShown();
  // Stores the switch.
  static void SetShown(bool on);

  void Update() override;
};

}  // namespace Orvik::Helper
