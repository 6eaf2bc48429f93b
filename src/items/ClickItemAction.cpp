/*
 * Registers the click-hook component, whose handlers do nothing unless overridden.
 */
#include "items/ClickItemAction.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(ClickItemAction)

}  // namespace Orvik::Action
