#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Helper {

// An on-screen frame-time readout in the top-left corner; logs an error while the rate is
// below 10 frames per second.
class FPSDisplay : public Engine::Component {
  ORVIK_COMPONENT(FPSDisplay)
 public:
  float deltaTime = 0;  // smoothed real frame time, seconds

  static void DeclareFields(auto& f) { f("deltaTime", &FPSDisplay::deltaTime); }

  // "12.5 ms (80 fps)" for a smoothed frame time.
  static std::string FormatReadout(float frameSeconds);

  void Update() override;
};

}  // namespace Orvik::Helper
