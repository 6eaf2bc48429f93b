/*
 * Hands out ORVIK_BUILD_ID, a value fixed when this source is compiled.
 */
#include "common/BuildInfo.h"

#include "orvik_build_id.h"

namespace Orvik::Utils {

const char* BuildId() { return ORVIK_BUILD_ID; }

}  // namespace Orvik::Utils
