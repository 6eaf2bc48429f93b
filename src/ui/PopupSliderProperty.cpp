/*
 * Runs a popup whose slider scales one property. SetData fills the fields, the slider's range and
 * the texts and then shows the popup; after that, slider moves and the reset button update the
 * same fields and report through onValueChange. Disabling the popup drops that callback, so an
 * opening that should report back needs a new SetData.
 */
#include "ui/PopupSliderProperty.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"

namespace Orvik::UI {

using Orvik::Data::Type_Change;

void PopupSliderProperty::Start() {
  Subscribe();
  // A tap beside the slider closes it.
  if (Engine::GameObject* close = gameObject()->Find("ButtonSliderClose"))
    if (auto* button = close->GetComponent<Engine::UiButton>()) {
      closeToken_ = button->onClick.Subscribe([this] { OnClosePopup(); });
      closeButton_ = button;
    }
}

// Start and SetData both come here, in either order; the remembered widgets keep the same slider
// or button from being subscribed twice.
void PopupSliderProperty::Subscribe() {
  if (Engine::UiSlider* s = slider.Get(); s && subscribedSlider_.Get() != s) {
    sliderToken_ = s->onValueChanged.Subscribe([this](float v) { OnValueChange(v); });
    subscribedSlider_ = s;
  }
  if (Engine::UiButton* b = btnRefresh.Get(); b && subscribedReset_.Get() != b) {
    resetToken_ = b->onClick.Subscribe([this] { OnClickResetValue(); });
    subscribedReset_ = b;
  }
}

// A hidden slider tells nobody: the object it scaled may be gone by the next opening.
void PopupSliderProperty::OnDisable() { onValueChange = nullptr; }

void PopupSliderProperty::OnDestroy() {
  // Each token goes back to the widget it came from, whatever the public reference points at by
  // now.
  if (Engine::UiSlider* s = subscribedSlider_.Get()) s->onValueChanged.Unsubscribe(sliderToken_);
  if (Engine::UiButton* b = subscribedReset_.Get()) b->onClick.Unsubscribe(resetToken_);
  if (Engine::UiButton* b = closeButton_.Get()) b->onClick.Unsubscribe(closeToken_);
}

void PopupSliderProperty::SetData(Type_Change type, float value, float valuePercent, float max_percent,
                                  float min_percent,
                                  std::function<void(Type_Change, float, float)> callback) {
  type_change = type;
  value_percent = valuePercent;
  // At 0.02 per percent a value of 3 gives 150; a zero unit gives 0 instead of dividing by zero.
  current_percent = valuePercent != 0 ? value / valuePercent : 0;
  current_value = value;
  Subscribe();
  if (Engine::UiSlider* s = slider.Get()) {
    // At 0.02 per percent, limits of 50 and 200 make a slider from 1 to 4.
    s->minValue = min_percent * valuePercent;
    s->maxValue = max_percent * valuePercent;
    s->SetValueWithoutNotify(value);
  }
  if (Engine::UiText* t = txtTitle.Get()) t->text = SetTitle(type);
  OnUpdateTxt();
  // Stored after the slider was set without notice, so opening the popup reports nothing.
  onValueChange = std::move(callback);
  OnShowPopup();
}

std::string PopupSliderProperty::SetTitle(Type_Change type) {
  switch (type) {
    case Type_Change::Size: return "Size %";
    case Type_Change::Weight: return "Weightless %";
    case Type_Change::Bullet_size: return "Bullet size %";
    case Type_Change::Bullet_speed: return "Bullet speed %";
    default: return "";
  }
}

void PopupSliderProperty::OnUpdateTxt() {
  if (Engine::UiText* t = txtPercentSlider.Get()) t->text = fmt::format("{}%", current_percent);
}

void PopupSliderProperty::OnValueChange(float value) {
  // Halves go to the even neighbour, as the default rounding mode does.
  current_percent = value_percent != 0 ? std::nearbyint(value / value_percent) : 0;
  current_value = value;
  OnUpdateTxt();
  // The raw value goes out beside the rounded percentage: with value_percent 2, a value of 125 is
  // sent with 62, and 127 with 64.
  if (onValueChange) onValueChange(type_change, value, current_percent);
}

void PopupSliderProperty::OnClickResetValue() {
  current_percent = 100;
  current_value = 100 * value_percent;
  // Set without notice, so OnValueChange stays out of it and the callback runs once, below.
  if (Engine::UiSlider* s = slider.Get()) s->SetValueWithoutNotify(current_value);
  if (onValueChange) onValueChange(type_change, current_value, current_percent);
  OnUpdateTxt();
}

ORVIK_REGISTER_COMPONENT(PopupSliderProperty)

}  // namespace Orvik::UI
