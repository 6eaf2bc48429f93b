/*
 * Passes the hits of an item or projectile to a VoxelObject's AddDestruction as a strength, a
 * point and a normal. There are two routes: OnDestructionVoxel is called from outside with a
 * chosen model and scales damage_action, while the collision and trigger callbacks find the model
 * themselves, accept only the Item_destructible layer and use a fixed strength.
 */
#include "destruction/VoxelDestructAction.h"

#include <algorithm>
#include <cmath>

#include "common/LayerGame.h"
#include "destruction/VoxelObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(VoxelDestructAction)

using Orvik::Utils::LayerGame;

bool VoxelDestructAction::HasEffect(Orvik::Helper::Effect_Type type) const {
  return std::find(effect_Types.begin(), effect_Types.end(), type) != effect_Types.end();
}

void VoxelDestructAction::OnDestructionVoxel(const Engine::Collision& collision,
                                             VoxelDestruction::VoxelObject* voxelObject) {
  OnDestructionVoxel(1.0f, collision, voxelObject);
}

void VoxelDestructAction::OnDestructionVoxel(float scale_apply, const Engine::Collision& collision,
                                             VoxelDestruction::VoxelObject* voxelObject) {
  if (!voxelObject || collision.contacts.empty()) return;
  // Set before AddDestruction so that it applies to this hit; it is not restored afterwards.
  voxelObject->max_fragment_removal = 10;
  const auto& contact = collision.contacts.front();
  // With damage_action 10 and scale_apply 0.5 the strength is 5. Only the first contact counts.
  voxelObject->AddDestruction(damage_action * scale_apply, contact.point, contact.normal);
}

void VoxelDestructAction::OnCollisionEnter(const Engine::Collision& collision) {
  if (!collision.gameObject || collision.gameObject->layer() != LayerGame::Item_destructible) return;
  if (collision.contacts.empty()) return;
  auto* target = collision.gameObject->GetComponentInParent<VoxelDestruction::VoxelObject>();
  if (!target) return;
  const auto& contact = collision.contacts.front();
  target->AddDestruction(5, contact.point, contact.normal);
}

void VoxelDestructAction::OnTriggerEnter(Engine::Collider& other) {
  Engine::GameObject* object = other.gameObject();
  if (!object || object->layer() != LayerGame::Item_destructible) return;
  Engine::Log::Info("destroys item  " + object->name());
  auto* target = object->GetComponentInParent<VoxelDestruction::VoxelObject>();
  if (!target) return;
  // A trigger event brings no contact points, so the point on the other collider's bounds closest
  // to this object stands in for one.
  const Engine::Vector3 point = other.ClosestPointOnBounds(transform().position());
  Engine::Vector3 normal{0};
  if (Engine::RigidBody* body = other.attachedRigidbody()) {
    const Engine::Vector3 v = body->velocity();
    const float speed = glm::length(v);
    // The test avoids dividing by zero; a body at rest leaves the normal at (0,0,0).
    if (speed > 0.00001f) normal = v / speed;
  } else {
    normal = transform().forward();
  }
  target->AddDestruction(5, point, normal);
}

}  // namespace Orvik::Action
