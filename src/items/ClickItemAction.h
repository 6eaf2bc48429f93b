#pragma once
#include <functional>

#include "engine/core/Fields.h"

namespace Orvik::Action {

// Click hooks of items that answer a click themselves (firearms, drone bombs).
class ClickItemAction : public Engine::Component {
  ORVIK_COMPONENT(ClickItemAction)
 public:
  virtual void HandleSingleClick(float /*delayAction*/, std::function<void()> /*onComplete*/ = {}) {}
  virtual void HandleDoubleClick() {}
};

}  // namespace Orvik::Action
