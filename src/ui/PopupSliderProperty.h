/*
 * Holds the state that the popup's opening, its slider and its reset button share. The value and
 * the percentage describe the same setting, tied together by value_percent, and the subscriptions
 * are tracked apart from the public widget references.
 */
#pragma once
#include <functional>
#include <string>

#include "common/ItemProperty.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The slider popup that scales one property of the selected object (weight, size, bullet size,
// bullet speed) between fixed percentages of its default, showing the whole percentage, with a
// reset to exactly 100 %.
class PopupSliderProperty : public PopupView {
  ORVIK_COMPONENT(PopupSliderProperty)
 public:
  Engine::Ref<Engine::UiText> txtTitle;
  Engine::Ref<Engine::UiText> txtPercentSlider;
  Engine::Ref<Engine::UiButton> btnRefresh;
  Engine::Ref<Engine::UiSlider> slider;
  // How much of the property makes one percent: 0.01 with a current_value of 1 means 100 %.
  float value_percent = 0.01f;
  float current_percent = 100;
  float current_value = 1;
  // Receives the type, the raw value and the percentage; it may be empty.
  std::function<void(Orvik::Data::Type_Change, float, float)> onValueChange;
  Orvik::Data::Type_Change type_change = Orvik::Data::Type_Change::None;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The two limits are percentages, while value is in the property's own unit.
  void SetData(Orvik::Data::Type_Change type, float value, float valuePercent, float max_percent, float min_percent,
               std::function<void(Orvik::Data::Type_Change, float, float)> callback);
  static std::string SetTitle(Orvik::Data::Type_Change type);
  void OnUpdateTxt();
  void OnValueChange(float value);
  void OnClickResetValue();

  static void DeclareFields(auto& f) {
    using P = PopupSliderProperty;
    f("txtTitle", &P::txtTitle)("txtPercentSlider", &P::txtPercentSlider)("btnRefresh", &P::btnRefresh)(
        "slider", &P::slider)("value_percent", &P::value_percent)("current_percent", &P::current_percent)(
        "current_value", &P::current_value)("type_change", &P::type_change);
  }

 private:
  void Subscribe();
  Engine::EventToken sliderToken_ = 0, resetToken_ = 0, closeToken_ = 0;
  Engine::Ref<Engine::UiButton> closeButton_;
  // The widgets the tokens belong to; Subscribe compares them with the public references to see
  // whether it has work to do.
  Engine::Ref<Engine::UiSlider> subscribedSlider_;
  Engine::Ref<Engine::UiButton> subscribedReset_;
};

}  // namespace Orvik::UI
