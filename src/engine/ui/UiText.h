#pragma once
// A text label, also the immediate-mode label of debug overlays. Not a touch target unless
// asked.
#include "engine/ui/UiElement.h"

namespace Engine {

enum class UiTextAlign { Left, Center, Right };

class UiText : public UiElement {
  ORVIK_COMPONENT(UiText)
 public:
  UiText() { raycastTarget = false; }
  std::string text;
  float fontSize = 36;
  Color color{1, 1, 1, 1};
  UiTextAlign alignment = UiTextAlign::Center;
  bool wrap = false;

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("text", &UiText::text)("fontSize", &UiText::fontSize)("color", &UiText::color)("alignment", &UiText::alignment)(
        "wrap", &UiText::wrap);
  }

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  // Draws text into a rectangle, vertically centred (shared with buttons and toggles).
  static void DrawLabel(UiDrawContext& ctx, const std::string& text, const UiRect& rect, float fontSize,
                        const Color& color, UiTextAlign align, bool wrap);
};

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::UiTextAlign, {Engine::UiTextAlign::Left, "Left"}, {Engine::UiTextAlign::Center, "Center"},
                 {Engine::UiTextAlign::Right, "Right"})
