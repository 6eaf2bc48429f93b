#include "ragdoll/ActionDragDoll.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(ActionDragDoll)

}  // namespace Orvik::Action
