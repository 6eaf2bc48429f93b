#pragma once
#include <memory>
#include <string>

#include "common/InputChannelSO.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiPointerArea.h"
#include "engine/ui/UiPopup.h"

namespace Orvik::Joystick {

// The on-screen stick that drives the doll the player controls. A finger pressed on its area
// sets the neutral point; dragging publishes the stick's value, each axis in [-1, 1] at
// `_maxRange` pixels, on the input channel the doll's movement listens to; lifting publishes
// zero. Hiding the stick drops the doll's subscription.
class UIJoystick : public Engine::Component {
  ORVIK_COMPONENT(UIJoystick)
 public:
  static constexpr float TAP_THRESHOLD = 0.2f;

  Engine::Ref<Engine::UiPopup> _background;
  std::string channelName = "JoystickChannel";
  std::shared_ptr<InputChannelSO> _inputChannelSO;
  float _pressedOpacity = 0.5f;
  float _maxRange = 50;
  bool _horizontalAxisEnabled = true;
  bool _verticalAxisEnabled = true;
  bool _isCenterDynamic = false;
  Engine::Ref<Engine::UiPointerArea> eventTrigger;
  Engine::Ref<Engine::UiPanel> _knobTransform;
  Engine::Vector3 _newJoystickPosition{0};
  Engine::Vector2 _joystickValue{0};
  Engine::Vector2 _neutralPosition{0};
  float _initialOpacity = 1;
  float _touchTime = 0;
  Engine::Vector3 _originPosition{0};

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  InputChannelSO* GetInputChannelSO();
  std::shared_ptr<InputChannelSO> GetInputChannel();
  void Show();
  void Hide();
  void OnPointerDown(const Engine::UiPointerEvent& eventData);
  void OnPointerUp(const Engine::UiPointerEvent& eventData);
  void OnDrag(const Engine::UiPointerEvent& eventData);
  void Initialize();
  void LoadComponents();
  void SetJoystickPosition(const Engine::Vector2& pos);
  void CalculateAndUpdateInput(const Engine::Vector2& pos);
  void ResetJoystick();
  float EvaluateInputValue(float vectorPosition) const;
  void ForceShowJoystick(bool isForceShow);

  static void DeclareFields(auto& f) {
    using J = UIJoystick;
    f("_background", &J::_background)("channelName", &J::channelName)("_pressedOpacity", &J::_pressedOpacity)(
        "_maxRange", &J::_maxRange)("_horizontalAxisEnabled", &J::_horizontalAxisEnabled)(
        "_verticalAxisEnabled", &J::_verticalAxisEnabled)("_isCenterDynamic", &J::_isCenterDynamic)(
        "eventTrigger", &J::eventTrigger)("_joystickValue", &J::_joystickValue)("_touchTime", &J::_touchTime);
  }

 private:
  // Where a screen point is, relative to the background's centre, in its reference pixels.
  Engine::Vector2 ToBackground(const Engine::Vector3& screen) const;
  Engine::EventToken downToken_ = 0, upToken_ = 0, dragToken_ = 0;
  Engine::Ref<Engine::UiPointerArea> subscribed_;
};

}  // namespace Orvik::Joystick
