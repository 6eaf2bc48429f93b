/*
 * Finds the other object's transform, or null without an object.
 */
#include "engine/physics/Collision.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

}  // namespace Engine
