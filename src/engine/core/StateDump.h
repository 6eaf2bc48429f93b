#pragma once
#include "engine/core/Fields.h"

namespace Engine {

// Every live object: path, name, tag, layer, active, world position, rotation and scale, and
// each component's declared fields.
Json DumpWorld();
Json DumpObject(const GameObject& object);

}  // namespace Engine
