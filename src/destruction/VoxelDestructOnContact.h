#pragma once
#include "engine/core/Fields.h"

namespace VoxelDestruction {

// Carried by a striking body (a shot, a thrown rock): a contact with a voxel model hands the
// contact to that model's OnVoxelCollision, strength = relative speed x collisionScale. The
// item code's own carving component does the same for the game's items.
class VoxelDestructOnContact : public Engine::Component {
  ORVIK_COMPONENT(VoxelDestructOnContact)

 public:
  float collisionScale = 1;
  bool once = true;  // deliver only the first contact

  static void DeclareFields(auto& f) {
    f("collisionScale", &VoxelDestructOnContact::collisionScale)("once", &VoxelDestructOnContact::once);
  }

  void OnCollisionEnter(const Engine::Collision& collision) override;

 private:
  bool delivered_ = false;
};

}  // namespace VoxelDestruction
