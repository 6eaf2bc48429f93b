#pragma once
#include <vector>

#include "items/DragAction.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Action {

// The drag handle on one doll bone. The finger calls these operations; bone dragging itself
// builds on them.
class DraggerDoll : public DragAction {
  ORVIK_COMPONENT(DraggerDoll)
 public:
  static inline std::vector<DraggerDoll*> lstDragger;
  void Awake() override { lstDragger.push_back(this); }
  void OnDestroy() override { std::erase(lstDragger, this); }
  // Destroys every doll drag handle.
  static void CleanAll();

  // Hangs the bone on the finger anchor's body at the world point `anchor`.
  void SetupDraggerJoint(Engine::RigidBody* /*objToJoint*/, const Engine::Vector3& /*anchor*/) {}
  // The doll this bone belongs to, or none.
  Orvik::Controller::RagdollController* GetRagdoll() const;
};

}  // namespace Orvik::Action
