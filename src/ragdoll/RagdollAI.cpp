/*
 * Makes a doll act on its own: at intervals it picks an item to fetch or another doll to fight,
 * then walks or attacks. Update runs CheckChase every frame and Decide when the timer is due;
 * Decide fills targetItem and targetDoll, and Act turns them into movement or a running AutoAttack
 * routine. SearchTarget leaves attackRadius and currentAttackType behind for the chase check and
 * the routine. ControlAttack is a separate single strike that reads the held weapon but no target.
 */
#include "ragdoll/RagdollAI.h"

#include "common/EquipItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollEquipment.h"
#include "ragdoll/RagdollMove.h"

namespace Orvik::Ragdoll {

namespace {

// Nothing farther than this is fetched.
constexpr float kClaimRange = 999;

}  // namespace

void RagdollAI::Start() {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  if (!ragdollController) {
    Engine::Log::Error("RagdollController not found!");
    SetEnabled(false);
    return;
  }
  // The doll's own id goes into the ignore list, so the nearest-doll search in SearchTarget does
  // not return the doll itself.
  selfTeam.push_back(ragdollController->randomId);
}

RagdollMove* RagdollAI::Move() const { return ragdollController ? ragdollController->GetRagdollMove() : nullptr; }
RagdollEquipment* RagdollAI::Equipment() const {
  return ragdollController ? ragdollController->GetRagdollEquipment() : nullptr;
}

// A missing target or node gives the world origin, so callers that need a real place must check
// the target first.
Engine::Vector3 RagdollAI::TargetPosition(Orvik::Controller::RagdollController* target) const {
  Engine::GameObject* node = target ? target->GetTransformPosDoll() : nullptr;
  return node ? node->transform().position() : Engine::Vector3(0);
}

// The chase is checked every frame because decisions are rarer. With time_refresh 0.5, a count of
// 0 and frames of 0.2 s, the count goes 0.2, 0.4, 0.6 and the fourth call decides.
void RagdollAI::Update() {
  CheckChase();
  if (time_count >= time_refresh) {
    time_count = 0;
    Decide();
  } else {
    time_count += Engine::Time::deltaTime();
  }
}

void RagdollAI::CheckChase() {
  Orvik::Controller::RagdollController* target = chasing_.Get();
  if (!target) return;
  // The radius itself still counts as out of range, as in Act: with attackRadius 2 the doll walks
  // on at 2.0 and stops at 1.9.
  if (target->is_dead || glm::distance(transform().position(), TargetPosition(target)) >= attackRadius) return;
  if (RagdollMove* move = Move()) move->StopMove();
  chasing_.Reset();
}

void RagdollAI::Decide() {
  Orvik::Controller::RagdollController* self = ragdollController.Get();
  if (!self) return;
  // Both choices are dropped first, so each decision starts afresh and Act never follows an item
  // picked in an earlier round.
  chasing_.Reset();
  targetItem.Reset();
  if (self->FindingEquip())
    if (auto* item = Orvik::Action::EquipItem::GetNearestClaim(transform().position(), kClaimRange))
      targetItem = dynamic_cast<Orvik::Action::DragAction*>(item);
  // This is the controller's setting, not the AutoAttack routine below. With it off, clearing
  // targetDoll also makes a running routine end at its next check.
  if (self->AutoAttack())
    SearchTarget();
  else
    targetDoll.Reset();
  Act();
}

AttackType RagdollAI::HeldType() const {
  RagdollEquipment* equipment = Equipment();
  Orvik::Action::EquipItem* item = equipment ? equipment->GetItemEquip() : nullptr;
  if (!item) return AttackType::NoneWeapon;
  switch (item->GetItemType()) {
    case Orvik::Action::ItemType::Firearm: return AttackType::Firearm;
    case Orvik::Action::ItemType::Stabbing: return AttackType::Stabbing;
    default: return AttackType::NoneWeapon;
  }
}

// Radius and attack type start from the bare-handed values and are overridden by the held item, so
// a weapon picked up or lost counts from the next decision.
void RagdollAI::SearchTarget() {
  targetDoll = Orvik::Controller::RagdollController::GetNearestIgnoreTeam(transform().position(), selfTeam);
  attackRadius = radiusNoneWeapon;
  AttackType type = AttackType::NoneWeapon;
  RagdollEquipment* equipment = Equipment();
  if (Orvik::Action::EquipItem* item = equipment ? equipment->GetItemEquip() : nullptr) {
    if (item->GetItemType() == Orvik::Action::ItemType::Stabbing) {
      // The item's own range wins; radiusStabbing serves only when the item gives none.
      attackRadius = item->GetRangeAtk().value_or(radiusStabbing);
      type = AttackType::Stabbing;
    } else if (item->GetItemType() == Orvik::Action::ItemType::Firearm) {
      const auto kind = item->GetProjectilesType();
      const bool sprays = kind == Orvik::Data::Projectiles_Type::Flame || kind == Orvik::Data::Projectiles_Type::Acid;
      // Flame and acid use the item's hit range, but only if it has a launcher; other firearms use
      // radiusFirearm.
      attackRadius = sprays && item->HasLauncher() ? item->GetHitRange() : radiusFirearm;
      type = AttackType::Firearm;
    }
  }
  currentAttackType = type;
}

void RagdollAI::Act() {
  RagdollMove* move = Move();
  if (Orvik::Action::DragAction* item = targetItem.Get()) {
    // The grab zone takes the item once the doll reaches it.
    if (move) move->MoveTowardsTarget(item->gameObject());
    // An item takes precedence over a fight. A running attack is not stopped here; it ends by
    // itself once the mover is no longer stopped.
    return;
  }
  Orvik::Controller::RagdollController* target = targetDoll.Get();
  if (!target) return;
  const Engine::Vector3 goal = TargetPosition(target);
  const float d = glm::distance(transform().position(), goal);
  if (d < attackRadius) {
    if (move) move->StopMove();
    Orvik::Action::ActionDragDoll* posture = ragdollController->GetActionDragDoll();
    const bool falling = posture && posture->IsFalling();
    const bool dragged = posture && posture->dragging;
    // The handle check keeps later decisions from starting a second loop beside the one already
    // running.
    if (!falling && !dragged && !attackRoutine_) attackRoutine_ = StartRoutine(AutoAttack());
    return;
  }
  // Stopping from outside skips the routine's own clean-up, so the handle is cleared by hand
  // below; otherwise no new attack could start.
  if (attackRoutine_) StopAllRoutines();
  if (move) move->MoveTowardsTarget(goal);
  chasing_ = target;
  // From here chasing_ holds the target for CheckChase; the next decision searches again.
  targetDoll.Reset();
  attackRoutine_ = {};
}

// A doll without a mover counts as standing, so it can still attack.
bool RagdollAI::Standing() {
  RagdollMove* move = Move();
  return !move || move->IsStopped();
}

bool RagdollAI::CanKeepAttacking() {
  Orvik::Controller::RagdollController* self = ragdollController.Get();
  if (!targetDoll || !self || self->is_dead || !Standing()) return false;
  Orvik::Action::ActionDragDoll* posture = self->GetActionDragDoll();
  return !posture || (!posture->IsFalling() && !posture->dragging);
}

Engine::Routine RagdollAI::AutoAttack() {
  // Read once per routine, so a changed attackInterval applies from the next one. At 0.5 s a
  // bare-handed round lasts 1.5 s, a stabbing round 2.5 s and a firearm round 1 s.
  const float wait = attackInterval;
  auto end = [this] {
    if (ragdollController)
      if (auto* posture = ragdollController->GetActionDragDoll()) posture->SetAnimIdle();
    attackRoutine_ = {};
  };
  while (true) {
    if (!CanKeepAttacking()) {
      end();
      co_return;
    }
    Orvik::Action::ActionDragDoll* posture = ragdollController->GetActionDragDoll();
    switch (currentAttackType) {
      case AttackType::NoneWeapon:
        ActionAttackMelee();
        co_await Engine::WaitForSeconds(wait);
        co_await Engine::WaitForSeconds(wait);
        // The posture is fetched anew, since the controller or doll may have gone during the
        // waits.
        if ((posture = ragdollController ? ragdollController->GetActionDragDoll() : nullptr)) posture->SetAnimIdle();
        co_await Engine::WaitForSeconds(wait);
        break;
      case AttackType::Stabbing:
        ActionAttackMelee();
        for (int i = 0; i < 4; ++i) co_await Engine::WaitForSeconds(wait);
        if ((posture = ragdollController ? ragdollController->GetActionDragDoll() : nullptr)) posture->SetAnimIdle();
        co_await Engine::WaitForSeconds(wait);
        break;
      case AttackType::Firearm:
        ActionAttackFirearm(true);
        co_await Engine::WaitForSeconds(wait);
        ActionAttackFirearm(false);
        co_await Engine::WaitForSeconds(wait);
        break;
    }
    if (!targetDoll || !Standing()) {
      end();
      co_return;
    }
  }
}

void RagdollAI::ActionAttackMelee() {
  if (RagdollMove* move = Move()) {
    move->StopMove();
    if (targetDoll) move->SetLookupToTarget(TargetPosition(targetDoll.Get()));
  }
  Orvik::Action::ActionDragDoll* posture = ragdollController ? ragdollController->GetActionDragDoll() : nullptr;
  if (!posture) return;
  if (currentAttackType != AttackType::NoneWeapon)
    posture->SetAnimImpact();
  else
    posture->SetAnimHandAtk();
}

void RagdollAI::ActionAttackFirearm(bool isFire) {
  RagdollEquipment* equipment = Equipment();
  Orvik::Action::EquipItem* item = equipment ? equipment->GetItemEquip() : nullptr;
  if (!item || !item->HasLauncher()) return;
  // Releasing comes before the target is looked up, so firing stops even when the target has
  // vanished.
  if (!isFire) {
    item->SetAutoFireWhenEquip(false);
    equipment->FocusTarget(false, nullptr);
    return;
  }
  Orvik::Controller::RagdollController* target = targetDoll.Get();
  if (Orvik::Action::ActionDragDoll* posture = ragdollController->GetActionDragDoll()) posture->SetAnimShoot();
  if (!target) return;
  Engine::GameObject* aim = target->GetRootBoneDoll();
  if (!aim) aim = target->GetTransformPosDoll();
  if (Orvik::Action::ActionDragDoll* other = target->GetActionDragDoll()) {
    const std::vector<Orvik::Action::DraggerDoll*> bones = other->GetBoneAttack();
    // A random attackable bone is preferred, then the root bone, then the doll's position node.
    if (!bones.empty()) aim = bones[size_t(Engine::Random::Range(0, int(bones.size())))]->gameObject();
  }
  if (!aim) return;
  const Engine::Vector3 point = aim->transform().position();
  if (RagdollMove* move = Move()) move->SetLookupToTarget(point);
  // The aim point is set before automatic fire is switched on, so firing does not begin with the
  // previous point.
  item->SetPositionToShoot(point);
  item->SetAutoFireWhenEquip(true);
  equipment->FocusTarget(true, aim);
}

// Steps last half of attackInterval. At 1 s, a melee strike calls onComplete after 1 s and ends at
// 1.5 s; a held firearm fires from 1 s to 1.5 s, calls onComplete at 2 s and ends at 2.5 s.
Engine::Routine RagdollAI::ControlAttack(std::function<void()> onComplete) {
  const float wait = attackInterval * 0.5f;
  attackRadius = radiusNoneWeapon;
  const AttackType type = HeldType();
  auto posture = [this]() -> Orvik::Action::ActionDragDoll* {
    return ragdollController ? ragdollController->GetActionDragDoll() : nullptr;
  };
  // Asked again after each wait, because the item may be dropped or swapped meanwhile.
  auto held = [this]() -> Orvik::Action::EquipItem* {
    RagdollEquipment* equipment = Equipment();
    return equipment ? equipment->GetItemEquip() : nullptr;
  };
  auto finish = [&] {
    if (onComplete) onComplete();
    if (auto* p = posture()) p->SetAnimIdle();
  };
  if (type != AttackType::Firearm) {
    if (auto* p = posture()) {
      if (type == AttackType::Stabbing)
        p->SetAnimImpact();
      else
        p->SetAnimHandAtk();
    }
    co_await Engine::WaitForSeconds(wait);
    co_await Engine::WaitForSeconds(wait);
    finish();
    co_await Engine::WaitForSeconds(wait);
    co_return;
  }
  if (auto* p = posture()) p->SetAnimShoot();
  co_await Engine::WaitForSeconds(wait);
  if (held()) {
    co_await Engine::WaitForSeconds(wait);
    if (auto* item = held(); item && item->HasLauncher()) item->SetAutoFireWhenEquip(true);
  }
  co_await Engine::WaitForSeconds(wait);
  if (auto* item = held(); item && item->HasLauncher()) item->SetAutoFireWhenEquip(false);
  co_await Engine::WaitForSeconds(wait);
  finish();
  co_await Engine::WaitForSeconds(wait);
}

ORVIK_REGISTER_COMPONENT(RagdollAI)

}  // namespace Orvik::Ragdoll
