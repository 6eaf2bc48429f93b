#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Action {

// Base of everything the finger drags. The dragging code fills it in; the game controller and
// the action bar only hold on to one.
class DragAction : public Engine::Component {
  ORVIK_COMPONENT(DragAction)
};

}  // namespace Orvik::Action
