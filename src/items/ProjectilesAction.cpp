#include "items/ProjectilesAction.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(ProjectilesAction)

}  // namespace Orvik::Action
