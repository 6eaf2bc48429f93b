#pragma once
// Pointer events on an area: down when a finger lands on it, drag while that finger moves
// (also outside the area), up when it lifts, and end of drag when it lifts after having
// moved more than dragThreshold pixels from where it landed (a tap ends no drag). Positions
// are screen pixels, bottom-left origin.
#include "engine/core/Event.h"
#include "engine/ui/UiElement.h"

namespace Engine {

struct UiPointerEvent {
  Vector2 position{0, 0};
  Vector2 delta{0, 0};          // since the previous event
  Vector2 pressPosition{0, 0};  // where the finger landed
};

class UiPointerArea : public UiElement {
  ORVIK_COMPONENT(UiPointerArea)
 public:
  Event<const UiPointerEvent&> onPointerDown;
  Event<const UiPointerEvent&> onDrag;
  Event<const UiPointerEvent&> onPointerUp;
  Event<const UiPointerEvent&> onEndDrag;
  float dragThreshold = 10;

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("dragThreshold", &UiPointerArea::dragThreshold);
  }

  bool pressed() const { return pressed_; }
  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;

 private:
  bool pressed_ = false;
  bool dragging_ = false;
  Vector2 press_{0, 0}, last_{0, 0};
};

}  // namespace Engine
