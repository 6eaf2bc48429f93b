#pragma once
#include <map>

#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The sandbox's touch-input controller. For now it turns a short tap on empty space into the
// game controller's placement call; grabbing and dragging build on this.
class InputController : public Engine::Component {
  ORVIK_COMPONENT(InputController)
 public:
  static InputController* Get() { return instance_; }
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }
  void Update() override;
  // Drops whatever the finger holds.
  void OnDeactiveJoint() {}

 private:
  struct Press {
    double began = 0;
  };
  std::map<int, Press> presses_;
  static inline InputController* instance_ = nullptr;
};

}  // namespace Orvik::Controller
