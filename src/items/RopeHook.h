#pragma once
#include <vector>

#include "engine/core/Fields.h"

namespace Engine {
class PointJoint;
class RigidBody;
}  // namespace Engine

namespace Orvik::Action {

class Rope;

// The hook at the end of a hanging rope: the first doll bone or item it touches is caught on a
// ball joint where they met, and stays on it until the joint breaks or either goes. The rope's
// length limit then holds the caught body itself, so its weight never rests on the light hook.
class RopeHook : public Engine::Component {
  ORVIK_COMPONENT(RopeHook)
 public:
  float breakForce = 25000;
  int solverIterations = 30;
  // Bodies of the rope itself (never caught).
  std::vector<Engine::Ref<Engine::RigidBody>> ignore;
  Engine::Ref<Engine::PointJoint> caught;
  Engine::Ref<Rope> rope;

  static void DeclareFields(auto& f) {
    f("breakForce", &RopeHook::breakForce)("solverIterations", &RopeHook::solverIterations);
  }

  bool IsHolding() const;
  // Catches `body` at `point`; false when the hook already holds something or cannot take it.
  bool Catch(Engine::RigidBody* body, const Engine::Vector3& point);

  void OnCollisionEnter(const Engine::Collision& collision) override;
  void FixedUpdate() override;
};

}  // namespace Orvik::Action
