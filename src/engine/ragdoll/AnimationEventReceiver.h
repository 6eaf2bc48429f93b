#pragma once
#include <string>

namespace Engine {

// Implemented by components that want a clip's events (a punch's strike moment): the
// animator calls every receiver on its own object with the event's function name.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

}  // namespace Engine
