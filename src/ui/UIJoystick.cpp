/*
 * Turns pointer events on a touch area into a two-axis value and publishes it on an input channel.
 * Awake finds the parts and the channel and subscribes to the area. A press fixes the neutral
 * point, drags measure their offset from it, and a release reports a possible tap, then publishes
 * zero and recentres the knob. The neutral point carries state from the press to the drags, and
 * the touch time carries it from the drags to the release.
 */
#include "ui/UIJoystick.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace Orvik::Joystick {

namespace {

std::string Text(const Engine::Vector2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

void UIJoystick::Awake() {
  Initialize();
  if (_background) {
    const Engine::Vector2 p = _background->anchoredPosition;
    _originPosition = Engine::Vector3(p, 0);
  }
}

void UIJoystick::Initialize() {
  LoadComponents();
  if (!_inputChannelSO) _inputChannelSO = InputChannelSO::Find(channelName);
  if (Engine::UiPopup* bg = _background.Get()) {
    // ResetJoystick returns to this alpha, so it has to be read while the stick is at rest; during
    // a press it would pick up the pressed opacity.
    _initialOpacity = bg->alpha;
    // The knob is the panel on the background's first child, so the order of the children matters.
    if (!bg->gameObject()->children().empty())
      _knobTransform = bg->gameObject()->children().front()->GetComponent<Engine::UiPanel>();
  }
  // Remembering the subscribed area keeps a repeated Initialize from subscribing to it twice,
  // which would handle each event twice.
  if (Engine::UiPointerArea* area = eventTrigger.Get(); area && subscribed_.Get() != area) {
    downToken_ = area->onPointerDown.Subscribe([this](const Engine::UiPointerEvent& e) { OnPointerDown(e); });
    upToken_ = area->onPointerUp.Subscribe([this](const Engine::UiPointerEvent& e) { OnPointerUp(e); });
    dragToken_ = area->onDrag.Subscribe([this](const Engine::UiPointerEvent& e) { OnDrag(e); });
    subscribed_ = area;
  }
}

// Fills only empty references, so parts assigned beforehand win over the search.
void UIJoystick::LoadComponents() {
  if (!_background) _background = gameObject()->GetComponentInChildren<Engine::UiPopup>(true);
  if (!eventTrigger) eventTrigger = gameObject()->GetComponent<Engine::UiPointerArea>();
}

void UIJoystick::OnDisable() {
  // A hidden stick drives nothing: the doll it drove stops listening.
  if (_inputChannelSO) _inputChannelSO->OnDeactiveJoystick();
}

void UIJoystick::OnDestroy() {
  if (Engine::UiPointerArea* area = subscribed_.Get()) {
    area->onPointerDown.Unsubscribe(downToken_);
    area->onPointerUp.Unsubscribe(upToken_);
    area->onDrag.Unsubscribe(dragToken_);
  }
}

InputChannelSO* UIJoystick::GetInputChannelSO() { return GetInputChannel().get(); }

std::shared_ptr<InputChannelSO> UIJoystick::GetInputChannel() {
  // Looked up here as well, so a caller may ask before Awake has run; while nothing is found, each
  // call searches again.
  if (!_inputChannelSO) _inputChannelSO = InputChannelSO::Find(channelName);
  return _inputChannelSO;
}

void UIJoystick::Show() { gameObject()->SetActive(true); }
void UIJoystick::Hide() { gameObject()->SetActive(false); }

Engine::Vector2 UIJoystick::ToBackground(const Engine::Vector3& screen) const {
  const Engine::UiPopup* bg = _background.Get();
  if (!bg) return Engine::Vector2(0);
  const Engine::UiRect& r = bg->screenRect();
  const float scale = Engine::UiSystem::Get().scale();
  // Dividing by the interface scale turns screen pixels into reference pixels: 30 pixels right of
  // the centre at scale 1.5 gives 20. A scale of zero or less counts as 1 to avoid a bad division.
  return (Engine::Vector2(screen) - r.center()) / (scale > 0 ? scale : 1.0f);
}

void UIJoystick::OnPointerDown(const Engine::UiPointerEvent& eventData) {
  if (_inputChannelSO) _inputChannelSO->OnPointerDown();
  SetJoystickPosition(eventData.position);
}

void UIJoystick::SetJoystickPosition(const Engine::Vector2& pos) {
  if (Engine::UiPanel* knob = _knobTransform.Get()) knob->anchoredPosition = Engine::Vector2(0);
  _neutralPosition = pos;
  Engine::Log::Info(" SetJoystickPosition  " + Text(pos) + "  --  " + Text(Engine::Input::mousePosition()));
  if (Engine::UiPopup* bg = _background.Get()) bg->alpha = _pressedOpacity;
}

void UIJoystick::OnDrag(const Engine::UiPointerEvent& eventData) {
  CalculateAndUpdateInput(eventData.position);
  _touchTime += Engine::Time::deltaTime();
  if ((_horizontalAxisEnabled || _verticalAxisEnabled) && _inputChannelSO)
    _inputChannelSO->OnJoystickUpdated(_joystickValue);
  Engine::Log::Info("OnDrag  " + Text(eventData.position));
}

// Maps an offset in pixels to [-1, 1]: -25 with a range of 50 gives -0.5. A zero range yields 0
// instead of a division by zero.
float UIJoystick::EvaluateInputValue(float vectorPosition) const {
  if (_maxRange == 0) return 0;
  if (vectorPosition == 0) return 0;
  return Sign(vectorPosition) * std::clamp(std::abs(vectorPosition) / _maxRange, 0.0f, 1.0f);
}

void UIJoystick::CalculateAndUpdateInput(const Engine::Vector2& pos) {
  Engine::Vector2 offset = pos - _neutralPosition;
  const float length = glm::length(offset);
  // Shortening the whole vector keeps its direction, which clamping each axis would not: with a
  // range of 50, (60, 80) has length 100 and becomes (30, 40), published as (0.6, 0.8). The axis
  // locks come after this, so movement along a locked axis still counts towards the length.
  if (length > _maxRange && length > 0) offset *= _maxRange / length;
  if (!_horizontalAxisEnabled) offset.x = 0;
  if (!_verticalAxisEnabled) offset.y = 0;
  _joystickValue = Engine::Vector2(EvaluateInputValue(offset.x), EvaluateInputValue(offset.y));
  _newJoystickPosition = Engine::Vector3(_neutralPosition + offset, 0);
  if (_isCenterDynamic) {
    if (Engine::UiPopup* bg = _background.Get()) bg->anchoredPosition += ToBackground(_newJoystickPosition);
    _neutralPosition = Engine::Vector2(_newJoystickPosition);
  }
  if (Engine::UiPanel* knob = _knobTransform.Get()) knob->anchoredPosition = ToBackground(_newJoystickPosition);
}

void UIJoystick::OnPointerUp(const Engine::UiPointerEvent&) {
  if (_inputChannelSO) {
    _inputChannelSO->OnPointerUp();
    // The touch time must be judged before it is cleared below. The channel gets the release
    // first, then the tap, then the zero from ResetJoystick.
    if (_touchTime <= TAP_THRESHOLD) _inputChannelSO->OnTap();
  }
  _touchTime = 0;
  ResetJoystick();
}

void UIJoystick::ResetJoystick() {
  if (Engine::UiPanel* knob = _knobTransform.Get()) knob->anchoredPosition = Engine::Vector2(0);
  _joystickValue = Engine::Vector2(0);
  // Sent even when both axes are locked, unlike in OnDrag, so the last value published is zero
  // once the finger lifts.
  if (_inputChannelSO) _inputChannelSO->OnJoystickUpdated(_joystickValue);
  if (Engine::UiPopup* bg = _background.Get()) bg->alpha = _initialOpacity;
}

void UIJoystick::ForceShowJoystick(bool) {
  if (Engine::UiPopup* bg = _background.Get()) bg->alpha = 1;
}

ORVIK_REGISTER_COMPONENT(UIJoystick)

}  // namespace Orvik::Joystick
