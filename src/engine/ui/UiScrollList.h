#pragma once
// A scrolling list: its child objects are laid out one after another (top to bottom, or left
// to right), each at its own sizeDelta along the list and stretched across it, and scroll by
// dragging a finger over the list (a press that drags does not also click a row).
#include "engine/ui/UiElement.h"

namespace Engine {

class UiScrollList : public UiElement {
  ORVIK_COMPONENT(UiScrollList)
 public:
  bool horizontal = false;
  float spacing = 12;  // reference pixels between rows
  float padding = 12;  // reference pixels around the rows
  Color color{0, 0, 0, 0};

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("horizontal", &UiScrollList::horizontal)("spacing", &UiScrollList::spacing)("padding", &UiScrollList::padding)(
        "color", &UiScrollList::color);
  }

  // Scroll offset in screen pixels from the start, and its largest value (last frame's).
  float scroll() const { return scroll_; }
  float maxScroll() const { return maxScroll_; }
  void SetScroll(float pixels) { pendingScroll_ = pixels; }

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  bool DrawsChildren() const override { return true; }

 private:
  float scroll_ = 0, maxScroll_ = 0;
  float pendingScroll_ = -1;
};

}  // namespace Engine
