#pragma once
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace Orvik::Joystick {

// The event channel between the on-screen joystick and the doll it drives. A shared asset:
// the joystick publishes on it, the controlled doll's movement listens. Channels are found by
// name, so the joystick and a doll set up apart meet on the same one.
class InputChannelSO {
 public:
  Engine::Event<Engine::Vector2> JoystickUpdate;
  Engine::Event<> PointerDown;
  Engine::Event<> PointerUp;
  Engine::Event<> Tap;
  Engine::Event<bool> SetActiveInput;
  Engine::Event<bool> ForceShowJoystick;

  void OnJoystickUpdated(const Engine::Vector2& value) { JoystickUpdate.Invoke(value); }
  void OnPointerDown() { PointerDown.Invoke(); }
  void OnPointerUp() { PointerUp.Invoke(); }
  void OnTap() { Tap.Invoke(); }
  void OnSetActiveInput(bool activeness) { SetActiveInput.Invoke(activeness); }
  void OnSetShowJoyStick(bool isShow) { ForceShowJoystick.Invoke(isShow); }
  // Drops every listener of the stick's value: the doll it drove no longer follows it.
  void OnDeactiveJoystick() { JoystickUpdate.Clear(); }

  // The channel asset of that name, made on first use.
  static std::shared_ptr<InputChannelSO> Find(const std::string& name);
};

}  // namespace Orvik::Joystick
