#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Collider;
class GameObject;
class RigidBody;
class Transform;

// One point of a contact, seen from the object receiving the event.
struct ContactPoint {
  Vector3 point{0};
  Vector3 normal{0};       // points from the other collider toward this one
  float separation = 0;    // negative while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter / Stay / Exit receive: the other side of the contact. Valid only for
// the duration of the call.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  RigidBody* rigidbody = nullptr;    // its body (null for static scenery)
  GameObject* gameObject = nullptr;  // the other collider's object
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity{0};       // other's velocity minus ours at the contact, before the step
  Vector3 impulse{0};                // total impulse the solver applied to us this step

  Transform* transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace Engine
