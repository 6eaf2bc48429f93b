#pragma once
#include <vector>

#include "common/EffectType.h"
#include "engine/core/Fields.h"

namespace VoxelDestruction {
class VoxelObject;
}

namespace Orvik::Action {

// The numbers with which an item or a projectile hurts dolls and carves voxel models. The
// doll's damage receiver reads them and asks this component to carve the struck bone's model;
// destructible scenery it meets is carved here directly.
class VoxelDestructAction : public Engine::Component {
  ORVIK_COMPONENT(VoxelDestructAction)

 public:
  float damage_action = 10;
  float impact_power = 1;
  float damage_scale_hp = 0.01f;
  bool damage_per_sec = false;
  std::vector<Orvik::Helper::Effect_Type> effect_Types;

  static void DeclareFields(auto& f) {
    using S = VoxelDestructAction;
    f("damage_action", &S::damage_action)("impact_power", &S::impact_power)("damage_scale_hp", &S::damage_scale_hp)(
        "damage_per_sec", &S::damage_per_sec)("effect_Types", &S::effect_Types);
  }

  float GetDamageHP() const { return damage_action; }
  bool HasEffect(Orvik::Helper::Effect_Type type) const;

  void OnDestructionVoxel(const Engine::Collision& collision, VoxelDestruction::VoxelObject* voxelObject);
  void OnDestructionVoxel(float scale_apply, const Engine::Collision& collision,
                          VoxelDestruction::VoxelObject* voxelObject);

  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Orvik::Action
