/*
 * Reaches a hit's Transform through its game object, null without one.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* RaycastHit::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

}  // namespace Engine
