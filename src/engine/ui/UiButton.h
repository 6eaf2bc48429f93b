#pragma once
// A push button: a label and/or an icon; onClick when a finger lifts on it.
#include "engine/core/Event.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiSprite.h"

namespace Engine {

class UiButton : public UiElement {
  ORVIK_COMPONENT(UiButton)
 public:
  std::string label;
  float fontSize = 36;
  Color color{0.20f, 0.45f, 0.85f, 0.95f};
  Color textColor{1, 1, 1, 1};
  UiSprite icon;
  Event<> onClick;
  // Every button a finger clicks, before its own handlers run (session recording watches it).
  static Event<UiButton&>& AnyClicked();

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("label", &UiButton::label)("fontSize", &UiButton::fontSize)("color", &UiButton::color)(
        "textColor", &UiButton::textColor);
    f.template Property<std::string>(
        "icon", [](const UiButton& b) { return b.icon.path; }, [](UiButton& b, std::string p) { b.icon.path = p; });
  }

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  void Press() override { onClick.Invoke(); }
};

}  // namespace Engine
