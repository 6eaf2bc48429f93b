#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Orvik::Action {

// The damage record every damage source hands to what it hits. A plain value: copying it for
// each bone an explosion reaches is the normal use, so the copy constructor resets the two
// fields that belong to one delivery (the reaction flag and where the sender stood).
struct vDamage {
  float damageValue = 15;
  float damageValuePerSec = 15;
  float staminaBlockCost = 5;
  float staminaRecoveryDelay = 1;
  bool ignoreDefense = false;
  bool activeRagdoll = false;
  float senselessTime = 0;
  Engine::Ref<Engine::GameObject> sender;
  Engine::Ref<Engine::GameObject> receiver;
  Engine::Vector3 hitPosition{0};
  bool hitReaction = true;
  int recoil_id = 0;
  int reaction_id = 0;
  std::string damageType;
  Engine::Vector3 force{0};
  Engine::Vector3 posSender{0};

  vDamage() = default;
  explicit vDamage(int value) : damageValue(static_cast<float>(value)) {}
  vDamage(int value, bool ignoreReaction)
      : damageValue(static_cast<float>(value)), hitReaction(!ignoreReaction) {
    if (ignoreReaction) recoil_id = reaction_id = -1;
  }
  vDamage(const vDamage& other);
  vDamage& operator=(const vDamage&) = default;

  // Lowers the damage by a percentage, whole points only.
  void ReduceDamage(float damageReduction);
};

}  // namespace Orvik::Action
