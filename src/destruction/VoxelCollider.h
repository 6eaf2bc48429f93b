#pragma once
#include <functional>

#include "engine/core/Fields.h"

namespace VoxelDestruction {

// On a voxel model's child: turns bullets and blades entering its trigger volume into
// destruction at the surface point a ray cast finds.
class VoxelCollider : public Engine::Component {
  ORVIK_COMPONENT(VoxelCollider)

 public:
  float collisionScale = 1;
  float damage = 2;  // zeroed once a bullet's hit has been passed on

  static void DeclareFields(auto& f) { f("collisionScale", &VoxelCollider::collisionScale)("damage", &VoxelCollider::damage); }

  // Where a striking object keeps its destruction strength (the item's `damage_action`): the
  // item code sets this to find its own component on an object; null when it has none.
  static std::function<float*(Engine::GameObject&)> destructStrength;

  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  void PassBullet(Engine::GameObject& bullet, const Engine::Vector3& point, const Engine::Vector3& normal);
};

}  // namespace VoxelDestruction
