/*
 * Bounds the requested level so it can safely index the three-entry quality tables.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

namespace Engine {

void QualitySettings::SetQualityLevel(int level) { level_ = std::clamp(level, 0, 2); }

}  // namespace Engine
