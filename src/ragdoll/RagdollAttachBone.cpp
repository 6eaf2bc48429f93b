/*
 * Tracks the health of one doll part and carries its loss over to the model, the joint and the
 * doll's controller. Hits and statuses lower `hp_path` as they arrive, while LateUpdate compares
 * it with the thresholds each frame and runs a slower tick for bleeding, the check for an emptied
 * model, and fire or acid. Tearing a bone off and reporting the loss are separate steps, so a bone
 * can also come off silently. A status can spread only after StartUp has found the neighbours, and
 * that waits until the drag posture is initialized.
 */
#include "ragdoll/RagdollAttachBone.h"

#include <algorithm>

#include "common/SandboxScene.h"
#include "common/GameEffectController.h"
#include "common/ID_Effect.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/ActionDragDoll.h"
#include "destruction/VoxelObject.h"

namespace Orvik::Helper {

namespace {

// A torn limb gets the faintest nudge so its body wakes up and falls.
const Engine::Vector3 kLooseNudge(0.01f, 0.01f, 0.01f);

void LogBoneNull(const Engine::GameObject* attach) { Engine::Log::Error(" bone null ?? " + attach->name()); }

// A bone's collision is every collider its body gathers: those on the bone and on child
// objects without a body of their own (a forearm's hand). Jointed parts below keep theirs, and
// so does the part's own model, which hides with its object.
void DisableBodyColliders(Engine::GameObject* node, const Engine::GameObject* skip) {
  for (Engine::Collider* c : node->GetComponents<Engine::Collider>()) c->SetEnabled(false);
  for (const auto& child : node->children())
    if (child.get() != skip && !child->GetComponent<Engine::RigidBody>()) DisableBodyColliders(child.get(), skip);
}

void Deactivate(Engine::Ref<Engine::GameObject>& effect) {
  if (Engine::GameObject* e = effect.Get(); e && e->activeSelf()) e->SetActive(false);
}

// Frees a bone from the body: its joint gives way and the bone leaves the doll's hierarchy,
// so it falls as a loose piece. Nothing when it is already loose.
bool TearLoose(Engine::RagdollAnimator* ragdoll, Engine::GameObject* bone) {
  if (!ragdoll || !bone) return false;
  const Engine::RagdollBone* record = nullptr;
  for (const auto& b : ragdoll->allBones())
    if (b.object.Get() == bone) record = &b;
  // A bone without a joint has nothing to give way, so it counts as not torn, just like one
  // already broken.
  if (!record || record->broken || !record->joint) return false;
  Engine::RigidBody* body = record->body.Get();
  record->joint->SetBreakForce(0);
  if (body) body->AddForce(kLooseNudge, Engine::ForceMode::Acceleration);
  ragdoll->SetBoneBroken(body);
  if (Engine::GameObject* container = Orvik::Utils::SandboxScene::Container()) bone->SetParent(container, true);
  return true;
}

}  // namespace

// Taken before any hit lands, this is the full HP that the tear-off threshold and the dissolve
// ratio are later divided by.
void RagdollAttachBone::Awake() { origin_hp = hp_path; }

void RagdollAttachBone::Start() { StartRoutine(StartUp()); }

Engine::Routine RagdollAttachBone::StartUp() {
  // Parts of one doll do not bleed in step.
  delay_time_drain_hp = Engine::Random::Range(delay_time_drain_hp, delay_time_drain_hp + 0.5f);
  while (actionDragDoll && !actionDragDoll->Initialized()) co_await Engine::NextFrame();
  if (!actionDragDoll) co_return;
  co_await Engine::WaitForSeconds(0.1);

  // A part whose model starts with no pieces is stripped at once. This comes before the neighbour
  // search, so limbs it has just moved out of the bone are not listed as neighbours.
  if (VoxelDestruction::VoxelObject* model = Model(); model && model->GetTotalFragmentActive() == 0)
    SetNoneInteractableBone();
  FindNeighbours();
}

// The attachment sits on its bone, so the parts jointed below are the drag bones among the
// bone's children, and the part above is the bone's parent, found through their attachments.
void RagdollAttachBone::FindNeighbours() {
  // Clearing first lets the search run again without listing a neighbour twice.
  lstChildsBone.clear();
  parentBone = nullptr;
  Engine::GameObject* bone = gameObject()->parent();
  if (!actionDragDoll || !bone) return;
  auto dragBoneOf = [&](Engine::GameObject* node) -> Engine::GameObject* {
    for (const auto& c : node->children())
      if (Engine::GameObject* b = actionDragDoll->GetBoneByAttach(c.get())) return b;
    return nullptr;
  };
  for (const auto& sibling : bone->children()) {
    // The part's own attachment is also a child of the bone and must not be taken for a neighbour.
    if (sibling.get() == gameObject()) continue;
    if (Engine::GameObject* b = dragBoneOf(sibling.get())) lstChildsBone.emplace_back(b);
  }
  if (Engine::GameObject* above = bone->parent()) parentBone = dragBoneOf(above);
}

// A failed search is not remembered, so a model that appears under `target` later is still found
// by the next call.
VoxelDestruction::VoxelObject* RagdollAttachBone::Model() {
  if (!voxelTargetDestroy && target) voxelTargetDestroy = target->GetComponentInChildren<VoxelDestruction::VoxelObject>(true);
  return voxelTargetDestroy.Get();
}

Orvik::Controller::RagdollController* RagdollAttachBone::Controller() {
  if (!ragdollController && actionDragDoll) ragdollController = actionDragDoll->ragdollController;
  return ragdollController.Get();
}

void RagdollAttachBone::LateUpdate() {
  // Without a target nothing below runs, so bleeding, death and status ticks stand still too.
  if (!auto_attach_done || !target) return;
  const Engine::Transform& me = gameObject()->transform();
  target->transform().SetPositionAndRotation(me.position(), me.rotation());

  // With the default of 20 the part tears off below 10 HP, before it dies at 0. A single hit from
  // 15 to -5 does both in the same frame, the tear first.
  if (hp_path < 0.5f * min_deactive_decrease_hp) SetBreakBoneWhenDead();
  if (hp_path <= 0 && !is_dead) {
    is_dead = true;
    RagdollCheckHpBreak(true);
  }
  // Time is added only in the else branch, so a tick falls on the first frame after the delay has
  // been passed. Dead parts keep ticking: the HP test below stops their bleeding, not the model
  // check or the statuses.
  if (time_count_injure > delay_time_drain_hp) {
    time_count_injure = 0;
    if (hp_path > 0 && hp_path < min_active_decrease_hp && hp_drain_effect > 0) {
      hp_path -= hp_drain_effect;
      UpdateDripping();
    }
    CheckModel();
    CheckSatusDripping(true);
  } else {
    time_count_injure += Engine::Time::deltaTime();
  }
}

// Uses find rather than the index operator, so asking for an unknown id returns null without
// adding an empty entry to the map.
RagdollAttachBone* RagdollAttachBone::GetByID(const std::string& id_target) {
  auto it = dict_id.find(id_target);
  return it == dict_id.end() ? nullptr : it->second.Get();
}

// Needs the doll's id and a parent bone. Doll "7" with a bone named "Head" gives "7_Head"; a
// second part with the same id replaces the first in the map.
void RagdollAttachBone::GenerateTargetUID() {
  if (!actionDragDoll || actionDragDoll->ragdoll_id.empty() || !gameObject()->parent()) {
    Engine::Log::Error("error attach with empty id");
    return;
  }
  unique_id_target = actionDragDoll->ragdoll_id + "_" + gameObject()->parent()->name();
  dict_id[unique_id_target] = this;
}

// The threshold shrinks with the HP left after the hit. With the defaults, a hit of 30 leaves 70
// HP and returns 1000 * 70 / 100 = 700, while a hit of 85 leaves 15, which is under 20, and
// returns 0. A dead doll's parts return 0 at any HP.
float RagdollAttachBone::RecalculateDismember(Orvik::Controller::RagdollController* controller, float hitDamg,
                                              const Engine::Vector3&, const Engine::Vector3& normalize) {
  lastNormalize = normalize;
  if (controller) ragdollController = controller;
  hp_path -= hitDamg;
  const bool dollDead = Controller() && ragdollController->is_dead;
  if (min_deactive_decrease_hp >= hp_path || dollDead) {
    if (VoxelDestruction::VoxelObject* model = Model(); model && model->GetTotalFragmentActive() <= 0)
      SetNoneInteractableBone();
    return 0;
  }
  return origin_hp != 0 ? dismemberAtPower * hp_path / origin_hp : 0;
}

// Marks and reports a break without touching the joint. The mark also keeps SetBreakBoneWhenDead
// from tearing and reporting the part again when its HP runs low.
void RagdollAttachBone::SetBoneBreak(Orvik::Controller::RagdollController* controller) {
  if (controller) ragdollController = controller;
  is_break = true;
  RagdollCheckHpBreak(false);
}

void RagdollAttachBone::UpdateDripping() {
  if (hp_path <= 0) {
    Deactivate(effectDrippingLow);
    Deactivate(effectDrippingFast);
    return;
  }
  if (hp_path >= min_active_decrease_hp || hp_drain_effect <= 0) return;
  // With the defaults, 45 HP drips fast and 15 HP drips low; from 60 HP up there is no new drip.
  const bool fast = hp_path > min_deactive_decrease_hp;
  Engine::Ref<Engine::GameObject>& wanted = fast ? effectDrippingFast : effectDrippingLow;
  if (wanted) return;
  const bool gray = Controller() && ragdollController->color_HP == Orvik::Controller::Color_HP::Gray;
  const ID_Effect id = fast ? (gray ? ID_Effect::Blood_dripping_fast_gray : ID_Effect::Blood_dripping_fast_red)
                            : (gray ? ID_Effect::Blood_dripping_low_gray : ID_Effect::Blood_dripping_low_red);
  // Before any hit the normal is zero and cannot be normalized, so the effect then keeps the
  // identity rotation.
  const Engine::Quaternion facing =
      glm::length(lastNormalize) > 0 ? Engine::LookRotation(glm::normalize(lastNormalize)) : Engine::Quaternion(1, 0, 0, 0);
  wanted = Orvik::Controller::GameEffectController::CreateVFX(id, Engine::Vector3(0), facing, target.Get(),
                                                              Engine::Random::Range(0.1f, 0.4f));
  // The other drip is hidden only once the new one exists, so a failed creation leaves the old one
  // running.
  if (wanted) Deactivate(fast ? effectDrippingLow : effectDrippingFast);
}

void RagdollAttachBone::CheckModel() {
  VoxelDestruction::VoxelObject* model = Model();
  if (!model || model->GetTotalFragmentActive() > 0) return;
  // HP is forced to 0 however much was left, so the bleeding stops and a status shows the part
  // fully dissolved.
  hp_path = 0;
  is_avaiable_voxel = false;
  is_dead = true;
  RagdollCheckHpBreak(true);
  SetNoneInteractableBone();
}

// A vital part kills the doll, another only reports its lost path. The drips end on death alone,
// so a part that is merely torn off goes on bleeding.
void RagdollAttachBone::RagdollCheckHpBreak(bool isDead) {
  if (Orvik::Controller::RagdollController* c = Controller()) {
    if (is_dead_if_break)
      c->SetDead();
    else
      c->SetBreakBodyPath(break_Type);
  }
  if (isDead) {
    Deactivate(effectDrippingLow);
    Deactivate(effectDrippingFast);
  }
}

void RagdollAttachBone::SetBreakBoneWhenDead() {
  if (!Controller() || is_break) return;
  // Set before the bone is looked up, so a missing bone is logged once here and not on every
  // frame. Without a controller the mark stays unset and the next frame tries again.
  is_break = true;
  Engine::GameObject* bone = actionDragDoll ? actionDragDoll->GetBoneByAttach(gameObject()) : nullptr;
  if (!bone) {
    LogBoneNull(gameObject());
    return;
  }
  TearLoose(actionDragDoll->ragdoll.Get(), bone);
  RagdollCheckHpBreak(false);
}

bool RagdollAttachBone::TearLooseWithoutReport() {
  Engine::GameObject* bone = actionDragDoll ? actionDragDoll->GetBoneByAttach(gameObject()) : nullptr;
  if (!bone) return false;
  // Marked even if the joint was loose already, so low HP does not make LateUpdate report this
  // part later.
  is_break = true;
  return TearLoose(actionDragDoll->ragdoll.Get(), bone);
}

void RagdollAttachBone::SetNoneInteractableBone() {
  Engine::GameObject* bone = actionDragDoll ? actionDragDoll->GetBoneByAttach(gameObject()) : nullptr;
  if (!bone) {
    LogBoneNull(gameObject());
    return;
  }
  // The limbs below are freed first, since they would otherwise stay jointed to a bone that is
  // about to lose its model and colliders.
  FindBoneChildToBreak(bone);
  if (target) target->SetActive(false);
  DisableBodyColliders(bone, gameObject());
  Deactivate(effectBurn);
}

void RagdollAttachBone::FindBoneChildToBreak(Engine::GameObject* bone) {
  if (!bone || !actionDragDoll) return;
  // Collected first: tearing a child loose takes it out of this list.
  std::vector<Engine::GameObject*> limbs;
  for (const auto& c : bone->children())
    if (c->GetComponent<Engine::LimbContactReporter>()) limbs.push_back(c.get());
  // Uses TearLoose alone, so the limbs' own HP and `is_break` stay as they were and the doll gets
  // no report for them.
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) TearLoose(actionDragDoll->ragdoll.Get(), *it);
}

// ---- statuses ----------------------------------------------------------------------------------

namespace {
// What a neighbour loses at once when a status spreads to it.
constexpr float kSpreadHit = 0.1f;
constexpr float kBurnDelay = 0.2f;
// A status never shows its part less than half dissolved while the part has HP left.
constexpr float kLeastDissolve = 0.5f;
const char* const kDissolveProperty = "_FullGlowDissolveFade";
}  // namespace

float RagdollAttachBone::ApplyDamageStatus(Orvik::Controller::RagdollController* controller, float hitDamg,
                                           float damgPerSec, const Engine::MaterialPtr& material, Effect_Type type) {
  if (controller) ragdollController = controller;
  if (material && (type == Effect_Type::Flame || type == Effect_Type::Acid) && !statusEffectDatas.contains(type)) {
    StatusEffectData data;
    data.status = type;
    data.damage = damgPerSec;
    data.materialEffect = material;
    statusEffectDatas.emplace(type, std::move(data));
    // Shows the new status at once, using the HP from before this hit. Passing false means no
    // drain, countdown or spread happens here, so spreading cannot run through the whole body in
    // one call.
    CheckSatusDripping(false);
  }
  hp_path -= hitDamg;
  return dismemberAtPower;
}

void RagdollAttachBone::CheckSatusDripping(bool isCoundTime) {
  auto flame = statusEffectDatas.find(Effect_Type::Flame);
  auto acid = statusEffectDatas.find(Effect_Type::Acid);
  if (flame == statusEffectDatas.end() && acid == statusEffectDatas.end()) return;
  if (flame != statusEffectDatas.end()) {
    CreateEffectBurn();
    TickStatus(flame->second, isCoundTime);
  }
  if (acid != statusEffectDatas.end()) TickStatus(acid->second, isCoundTime);
  // Runs after both statuses have drained, so a part finished off by this very tick is stripped
  // without waiting for the next.
  if (hp_path <= 0 || is_dead) SetNoneInteractableBone();
}

void RagdollAttachBone::TickStatus(StatusEffectData& data, bool isCoundTime) {
  // 80 of 100 HP gives 0.8, 30 of 100 is raised to 0.5, and no HP gives 0.
  const float ratio = hp_path <= 0 ? 0 : std::max(origin_hp != 0 ? hp_path / origin_hp : 0, kLeastDissolve);
  if (VoxelDestruction::VoxelObject* model = Model())
    model->AddDestructionStatusModel(kDissolveProperty, ratio, data.materialEffect);
  if (!isCoundTime) return;
  hp_path -= data.damage;
  data.duration -= 1;
  // With the default duration of 2 the second tick spreads the status. The flag limits that to
  // once, while the drain goes on at every later tick.
  if (data.duration <= 0 && !data.was_apply_other) {
    data.was_apply_other = true;
    ApplyDamageStatusToNearBone(data);
  }
}

void RagdollAttachBone::ApplyDamageStatusToNearBone(const StatusEffectData& data) {
  std::vector<Engine::GameObject*> near;
  for (const auto& b : lstChildsBone)
    if (b) near.push_back(b.Get());
  if (parentBone) near.push_back(parentBone.Get());
  // Copied: a neighbour's own start may reach back into this part's map.
  const StatusEffectData spread = data;
  for (Engine::GameObject* node : near) {
    auto* bone = node->GetComponent<Orvik::Action::DraggerDoll>();
    RagdollAttachBone* other = bone ? bone->GetAttachBone() : nullptr;
    if (!other) continue;
    // The point is set first because ApplyDamageStatus shows a new status on that model
    // immediately.
    if (VoxelDestruction::VoxelObject* model = other->Model())
      model->SetLastPointDestruction(node->transform().position());
    // The neighbour takes over the full drain per tick with a fresh duration. One that already has
    // this status just loses 0.1 HP, which ends the echo between two burning parts.
    other->ApplyDamageStatus(Controller(), kSpreadHit, spread.damage, spread.materialEffect, spread.status);
  }
}

void RagdollAttachBone::CreateEffectBurn() {
  // Deactivate hides the fire but keeps the reference, so later ticks on a stripped part do not
  // light a second one while that object exists.
  if (effectBurn) return;
  effectBurn = Orvik::Controller::GameEffectController::CreateVFX(ID_Effect::Fire_burn, Engine::Vector3(0),
                                                                 Engine::Quaternion(1, 0, 0, 0), target.Get(), kBurnDelay);
  if (Orvik::Controller::RagdollController* c = Controller()) c->SetBurnEffect();
}

ORVIK_REGISTER_COMPONENT(RagdollAttachBone)

}  // namespace Orvik::Helper
