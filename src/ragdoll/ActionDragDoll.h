#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Action {

// The doll's posture component. Held items take their drag depth from its balance point;
// posture and getting up build on this.
class ActionDragDoll : public Engine::Component {
  ORVIK_COMPONENT(ActionDragDoll)
 public:
  Engine::Ref<Engine::GameObject> rtBalancePoint;

  static void DeclareFields(auto& f) { f("rtBalancePoint", &ActionDragDoll::rtBalancePoint); }
};

}  // namespace Orvik::Action
