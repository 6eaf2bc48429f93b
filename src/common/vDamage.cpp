/*
 * Copies a damage record field by field and lowers damage by a percentage. The copy constructor
 * leaves hitReaction and posSender out of its list, so they start at true and zero, while
 * assignment copies them.
 */
#include "common/vDamage.h"

#include <cmath>

namespace Orvik::Action {

vDamage::vDamage(const vDamage& other)
    : damageValue(other.damageValue),
      damageValuePerSec(other.damageValuePerSec),
      staminaBlockCost(other.staminaBlockCost),
      staminaRecoveryDelay(other.staminaRecoveryDelay),
      ignoreDefense(other.ignoreDefense),
      activeRagdoll(other.activeRagdoll),
      senselessTime(other.senselessTime),
      sender(other.sender),
      receiver(other.receiver),
      hitPosition(other.hitPosition),
      recoil_id(other.recoil_id),
      reaction_id(other.reaction_id),
      damageType(other.damageType),
      force(other.force) {}

void vDamage::ReduceDamage(float damageReduction) {
  // 20 damage reduced by 33 percent is 13.4, which is stored as 13.
  damageValue = std::trunc(damageValue * (1 - damageReduction / 100));
}

}  // namespace Orvik::Action
