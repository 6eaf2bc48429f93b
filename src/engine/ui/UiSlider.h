#pragma once
// A continuous slider between minValue and maxValue, horizontal or vertical. SetValue
// notifies onValueChanged when the value changes; SetValueWithoutNotify does not.
#include "engine/core/Event.h"
#include "engine/ui/UiElement.h"

namespace Engine {

class UiSlider : public UiElement {
  ORVIK_COMPONENT(UiSlider)
 public:
  float minValue = 0;
  float maxValue = 1;
  bool vertical = false;
  Color fillColor{0.12f, 0.14f, 0.18f, 0.9f};
  // Drawn as a progress bar: the track in fillColor filled up to the value in barColor, with no
  // handle and no touch (loading screens).
  bool progressBar = false;
  Color barColor{0.98f, 0.55f, 0.16f, 1.0f};
  Event<float> onValueChanged;

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("minValue", &UiSlider::minValue)("maxValue", &UiSlider::maxValue)("vertical", &UiSlider::vertical)(
        "fillColor", &UiSlider::fillColor)("progressBar", &UiSlider::progressBar)("barColor", &UiSlider::barColor);
    f.template Property<float>(
        "value", [](const UiSlider& s) { return s.value(); }, [](UiSlider& s, float v) { s.SetValueWithoutNotify(v); });
  }

  float value() const { return value_; }
  // Clamped to [minValue, maxValue].
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;

 private:
  float Clamp(float v) const;
  float value_ = 0;
};

}  // namespace Engine
