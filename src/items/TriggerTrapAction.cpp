/*
 * Fires a trap once at the first doll part to enter it, sending damage and a push to that doll's
 * receiver. `is_active` then blocks further entries until it is cleared.
 */
#include "items/TriggerTrapAction.h"

#include "common/LayerGame.h"
#include "common/vDamage.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "ragdoll/ActionRagdollDamageReciver.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(TriggerTrapAction)

void TriggerTrapAction::Start() {
  // Both markers are needed; otherwise the direction set in the field stands. It is worked out
  // only here, so markers that move later do not turn the push.
  if (posStart && posEnd)
    direction_force = Direction(posStart->transform().position(), posEnd->transform().position());
}

void TriggerTrapAction::OnTriggerEnter(Engine::Collider& other) {
  if (is_active || other.gameObject()->layer() != Orvik::Utils::LayerGame::Ragdoll_path) return;
  // Spent even when the hit below finds nobody to deliver to.
  is_active = true;
  Orvik::Action::vDamage damage;
  damage.damageValue = damage_action;
  damage.damageValuePerSec = damage_per_sec;
  damage.hitPosition = other.ClosestPointOnBounds(transform().position());
  Engine::LimbContactReporter* reporter = ReporterOf(other);
  // ReceiverOf returns null for a null reporter, so `*reporter` is only reached when there is one.
  if (auto* receiver = ReceiverOf(reporter))
    receiver->RagdAnim_OnReviceDamageMachine(*reporter, damage, force_apply, direction_force, free_fall);
}

}  // namespace Orvik::Helper
