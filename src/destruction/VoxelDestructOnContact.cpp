/*
 * Finds the VoxelObject at or above the struck object and forwards the collision to it.
 */
#include "destruction/VoxelDestructOnContact.h"

#include "engine/physics/Collision.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(VoxelDestructOnContact)

void VoxelDestructOnContact::OnCollisionEnter(const Engine::Collision& collision) {
  if ((once && delivered_) || !collision.gameObject) return;
  VoxelObject* target = collision.gameObject->GetComponentInParent<VoxelObject>();
  if (!target) return;
  // Set only once a model was found, so touching a plain wall first does not use up the delivery.
  delivered_ = true;
  target->OnVoxelCollision(collision, collisionScale);
}

}  // namespace VoxelDestruction
