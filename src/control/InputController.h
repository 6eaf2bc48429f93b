#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The sandbox's touch-input controller. The touch state machine builds on this; the game
// controller asks it to drop what the finger holds.
class InputController : public Engine::Component {
  ORVIK_COMPONENT(InputController)
 public:
  static InputController* Get() { return instance_; }
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }
  // Drops whatever the finger holds.
  void OnDeactiveJoint() {}

 private:
  static inline InputController* instance_ = nullptr;
};

}  // namespace Orvik::Controller
