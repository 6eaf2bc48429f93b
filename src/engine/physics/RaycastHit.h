#pragma once
#include "engine/core/Math.h"

namespace Engine {

class Collider;
class GameObject;
class RigidBody;
class Transform;

// One ray cast result.
struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // the body the collider belongs to, if any
  GameObject* gameObject = nullptr;

  Transform* transform() const;
};

}  // namespace Engine
