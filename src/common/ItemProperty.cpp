/*
 * Registers ItemProperty as an engine component; its logic sits in the header.
 */
#include "common/ItemProperty.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(ItemProperty)

}  // namespace Orvik::Data
