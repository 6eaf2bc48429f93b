#pragma once
// A two-state toggle (a tab, a list slot, a switch). SetIsOn notifies onValueChanged when the
// state changes; SetIsOnWithoutNotify does not.
#include "engine/core/Event.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiSprite.h"

namespace Engine {

class UiToggle : public UiElement {
  ORVIK_COMPONENT(UiToggle)
 public:
  std::string label;
  float fontSize = 32;
  Color onColor{0.95f, 0.70f, 0.20f, 0.95f};
  Color offColor{0.15f, 0.17f, 0.22f, 0.90f};
  Color textColor{1, 1, 1, 1};
  bool showCheckmark = false;  // a tick box at the left, for switches in settings
  UiSprite icon;
  Event<bool> onValueChanged;

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f.template Property<bool>(
        "isOn", [](const UiToggle& t) { return t.isOn(); }, [](UiToggle& t, bool v) { t.SetIsOnWithoutNotify(v); });
    f("label", &UiToggle::label)("fontSize", &UiToggle::fontSize)("onColor", &UiToggle::onColor)(
        "offColor", &UiToggle::offColor)("textColor", &UiToggle::textColor)("showCheckmark", &UiToggle::showCheckmark);
    f.template Property<std::string>(
        "icon", [](const UiToggle& t) { return t.icon.path; }, [](UiToggle& t, std::string p) { t.icon.path = p; });
  }

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  void Press() override { SetIsOn(!isOn_); }

 private:
  bool isOn_ = false;
};

}  // namespace Engine
