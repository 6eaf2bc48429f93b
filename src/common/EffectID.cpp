/*
 * Registers the EffectID component; its one field is declared in the header.
 */
#include "common/EffectID.h"

namespace Orvik::Helper {
ORVIK_REGISTER_COMPONENT(EffectID)
}  // namespace Orvik::Helper
