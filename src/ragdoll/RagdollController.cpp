/*
 * Keeps a doll's HP, lost body paths and identity, plus the static list that the nearest-doll
 * searches walk. Awake lists the doll and makes its id; Start then fills in missing references and
 * passes the id to the posture, so Awake has to come first. Damage enters through
 * SetBreakBodyPath, which either ends in SetDead or records the path, and the recorded paths
 * decide whether the hand keeps its item and how stiff the hip is.
 */
#include "ragdoll/RagdollController.h"

#include <algorithm>

#include "common/SandboxScene.h"
#include "common/UniqueID.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "ragdoll/RagdollAI.h"
#include "ragdoll/RagdollAnimTrigger.h"
#include "ragdoll/RagdollEquipment.h"
#include "ragdoll/RagdollMove.h"

namespace Orvik::Controller {

namespace {

// Nothing farther than this is ever found.
constexpr float kNearestRange = 999;

template <typename T>
T* CachedInChildren(Engine::GameObject* root, Engine::Ref<T>& cache) {
  if (!cache) cache = root->GetComponentInChildren<T>(true);
  return cache.Get();
}

// The walk both nearest-doll queries share: the first doll strictly nearest by its balance
// point among those `accept` lets through.
template <typename Accept>
RagdollController* Nearest(const Engine::Vector3& pos, Accept accept) {
  RagdollController* best = nullptr;
  float bestDistance = kNearestRange;
  for (RagdollController* d : RagdollController::ragdoll_list) {
    if (!d) continue;
    Orvik::Action::ActionDragDoll* posture = d->actionDragDoll.Get();
    // Without a balance point there is no distance to measure, so a doll whose posture is not yet
    // found is passed over.
    if (!posture || !posture->rtBalancePoint) continue;
    const float distance = glm::distance(pos, posture->rtBalancePoint->transform().position());
    // The distance is compared first, so the filter, which may search a list of ids, runs only for
    // a doll that would become the new best.
    if (distance < bestDistance && accept(*d)) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void RagdollController::Awake() {
  ragdoll_list.push_back(this);
  randomId = Orvik::Helper::UniqueID::GenerateUniqueID(11, 17);
}

void RagdollController::Start() {
  if (!actionDragDoll) actionDragDoll = gameObject()->GetComponentInChildren<Orvik::Action::ActionDragDoll>(true);
  if (!animator) animator = gameObject()->GetComponentInChildren<Engine::Animator>(true);
  // The HP at this moment becomes the full mark that CalcuTimeGetUp measures losses against,
  // whatever hp_total_origin held before.
  hp_total_origin = hp_total;
  if (actionDragDoll) actionDragDoll->ragdoll_id = randomId;
  timeCreated = static_cast<float>(Engine::Time::unscaledTime());
}

// Removing a pointer that is not in the list does nothing, as when CleanAll has already emptied
// it.
void RagdollController::OnDestroy() { std::erase(ragdoll_list, this); }

// Not guarded by is_dead: losing the head may call this again, and every step repeats
// harmlessly (the game controller ignores a doll it already counts as dead).
void RagdollController::SetDead() {
  // Set ahead of the early return, so a doll without a posture still counts as dead in the
  // searches.
  is_dead = true;
  if (!actionDragDoll) return;
  actionDragDoll->SetDead();
  if (animator) animator->SetEnabled(false);
  if (auto* equipment = GetRagdollEquipment()) equipment->Unequipment();
  Orvik::Utils::SandboxScene::DollDied(this);
}

void RagdollController::SetBreakBodyPath(Break_Path breakType) {
  if (is_dead) return;
  // Every report costs HP, a repeated one too.
  hp_total -= kBreakPathDamage;
  // Reaching the limit exactly is fatal too. With the defaults of 100 and 30, HP runs 80, 60, 40,
  // 20, so the fourth report kills. The fatal path is not added to break_paths.
  if (min_hp_dead >= hp_total) {
    SetDead();
    return;
  }
  // The list holds each path once, so a repeated report costs HP but does not drop the item again.
  if (!HasBreakPath(breakType)) {
    break_paths.push_back(breakType);
    CheckBreakHandEquip();
  }
  const float h = GetOffSetHipPin();
  // GetOffSetHipPin returns hipSpring itself until a matching pair is gone, so this passes only
  // for a lower value, such as 10 against 20000.
  if (h < hipSpring && actionDragDoll) actionDragDoll->SetHipSpringInit(h);
}

bool RagdollController::HasBreakPath(Break_Path p) const {
  return std::find(break_paths.begin(), break_paths.end(), p) != break_paths.end();
}

void RagdollController::CheckBreakHandEquip() {
  if (!HasBreakPath(Break_Path::Elbow_R) && !HasBreakPath(Break_Path::Shouder_R)) return;
  if (auto* equipment = GetRagdollEquipment()) equipment->Unequipment();
}

// Both sides must be cut at the same joint: a lost left ankle with a lost right knee still returns
// the full spring.
float RagdollController::GetOffSetHipPin() const {
  const auto both = [&](Break_Path l, Break_Path r) { return HasBreakPath(l) && HasBreakPath(r); };
  if (both(Break_Path::Hip_L, Break_Path::Hip_R) || both(Break_Path::Knee_L, Break_Path::Knee_R) ||
      both(Break_Path::Ankle_L, Break_Path::Ankle_R))
    return kLegsCutHipSpring;
  return hipSpring;
}

float RagdollController::CalcuTimeGetUp() const {
  // With 60 of 100 HP left, lost is 0.4 and the result 0.4 * 5 + 4 = 6 seconds; at zero HP it is
  // 9. A starting HP of zero would divide by zero, so it counts as no loss and gives 4.
  const float lost = hp_total_origin != 0 ? 1 - hp_total / hp_total_origin : 0;
  return std::clamp(lost * 5 + 4, 4.0f, 15.0f);
}

RagdollController* RagdollController::GetNearest(const Engine::Vector3& pos, bool aliveOnly) {
  return Nearest(pos, [&](const RagdollController& d) { return !(aliveOnly && d.is_dead); });
}

RagdollController* RagdollController::GetNearestIgnoreTeam(const Engine::Vector3& pos,
                                                           const std::vector<std::string>& seftTeam) {
  // A doll that searches from its own position has to put its own id in the list, or it can find
  // itself.
  return Nearest(pos, [&](const RagdollController& d) {
    return !d.is_dead && std::find(seftTeam.begin(), seftTeam.end(), d.randomId) == seftTeam.end();
  });
}

void RagdollController::CleanAll() {
  for (auto* d : ragdoll_list) Engine::World::Destroy(d->gameObject());
  ragdoll_list.clear();
}

void RagdollController::DestroyPath() {
  if (actionDragDoll) actionDragDoll->DestroyAllPath();
}

bool RagdollController::FindingEquip() {
  auto* equipment = GetRagdollEquipment();
  return equipment && equipment->FindingEquip();
}

Orvik::Ragdoll::RagdollMove* RagdollController::GetRagdollMove() { return CachedInChildren(gameObject(), ragdollMove_); }
Orvik::Ragdoll::RagdollEquipment* RagdollController::GetRagdollEquipment() {
  return CachedInChildren(gameObject(), ragdollEquipment_);
}
Orvik::Ragdoll::RagdollAnimTrigger* RagdollController::GetRagdollAnim() {
  return CachedInChildren(gameObject(), ragdollAnimTrigger_);
}
Orvik::Ragdoll::RagdollAI* RagdollController::GetRagdollAI() { return CachedInChildren(gameObject(), ragdollAI_); }

Engine::GameObject* RagdollController::GetTransformPosDoll() {
  auto* move = GetRagdollMove();
  return move ? move->gameObject() : nullptr;
}

Engine::GameObject* RagdollController::GetRootBoneDoll() const {
  return actionDragDoll ? actionDragDoll->GetRootBone() : nullptr;
}

ORVIK_REGISTER_COMPONENT(RagdollController)

}  // namespace Orvik::Controller
