#pragma once
// A rectangle in screen pixels, bottom-left origin, y up (the touch and renderer convention).
#include "engine/core/Math.h"

namespace Engine {

struct UiRect {
  Vector2 min{0, 0};
  Vector2 max{0, 0};

  Vector2 size() const { return max - min; }
  Vector2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

}  // namespace Engine
