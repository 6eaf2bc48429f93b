#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

class btDispatcher;

namespace Engine {

class Collider;
class GameObject;
class PhysicsWorld;
struct Collision;

// Turns Bullet's contact manifolds into collision and trigger events: enter the step a pair
// starts touching, stay while it does, exit the step it stops. Events are gathered after the
// step and delivered afterwards on the main thread to both objects (and to each side's body
// object when the collider sits on a child); colliders destroyed meanwhile are skipped.
class ContactDispatcher {
 public:
  explicit ContactDispatcher(PhysicsWorld& world) : world_(world) {}

  void Collect(btDispatcher& dispatcher, float contactOffset);
  void Deliver();
  // Forgets every pair (no exit events), for a world being torn down.
  void Clear();
  // True while the two colliders touch (or overlap, for triggers) as of the last step. Only
  // pairs where one side has a component beyond the physics ones are followed.
  bool Touching(const Collider& a, const Collider& b) const;

 private:
  enum class Kind { Enter, Stay, Exit };
  struct Point {
    Vector3 point;
    Vector3 normalOnA;  // from B toward A
    float separation;
  };
  struct Pair {
    uint64_t key;
    uint32_t idA, idB;
    bool trigger;
    int firstPoint, numPoints;
    Vector3 impulseOnA;
    Vector3 relativeVelocityA;  // B's velocity minus A's at the contact, before the step
  };
  struct State {
    uint32_t idA, idB;
    bool trigger;
    int64_t seen;
  };
  struct Event {
    Kind kind;
    bool trigger;
    uint32_t idA, idB;
    int pair;  // index into pairs_, -1 for exits
  };

  // Whether the collider's object (or its body's) has a component that hears contacts.
  static bool Wants(Collider& c);
  void DeliverSide(const Event& e, bool sideA);
  void FillCollision(Collision& out, const Event& e, bool sideA, Collider& self, Collider& other) const;

  PhysicsWorld& world_;
  std::unordered_map<uint64_t, State> states_;
  std::vector<Pair> pairs_;
  std::vector<Point> points_;
  std::vector<Event> events_;
  int64_t step_ = 0;
};

}  // namespace Engine
