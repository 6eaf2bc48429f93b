#pragma once
// One finger on the screen as the game reads it in a frame.
//
// Screen space: pixels of the frame with the origin at the bottom-left corner and y up (the
// renderer's screen space). Scenario steps use the same coordinates.
#include <cstdint>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace Engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};  // movement since the previous frame (zero when it began)
  float deltaTime = 0;          // unscaled seconds since the touch last changed
  // The touch began on an interface widget: the interface owns it, the scene does not see it.
  bool overInterface = false;
};

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::TouchPhase, {Engine::TouchPhase::Began, "Began"}, {Engine::TouchPhase::Moved, "Moved"},
                 {Engine::TouchPhase::Stationary, "Stationary"}, {Engine::TouchPhase::Ended, "Ended"},
                 {Engine::TouchPhase::Canceled, "Canceled"})
