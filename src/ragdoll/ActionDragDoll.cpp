/*
 * Runs a doll's posture as two states that CheckGetUp picks each frame from the animator's
 * free-fall flag. In free fall it loosens the hips and muscles, plays the falling animations and
 * lets ComputeGetUp decide when to rise; otherwise it brings the springs and muscles back and
 * picks a standing animation. Start fills the attachment map first, because InitAction links each
 * bone handle through it once the animator is ready. A get-up passes through AutoGetUpCode to
 * BeginGetUp, which holds isGetting up until its time has run out. The bone lookups at the end
 * read the handles and attachments gathered at start.
 */
#include "ragdoll/ActionDragDoll.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollMove.h"

namespace Orvik::Action {

namespace {

// Below this the spine counts as at rest for getting up.
constexpr float kSettledSpin = 1.0f;
constexpr float kSettledSpeed = 0.1f;
constexpr float kSettledSeconds = 1.0f;
// How far below the hips the floor may be for a settled doll.
constexpr float kGroundProbe = 0.6f;
constexpr float kGetUpTolerance = 0.35f;
// The joints stiffen to this while a get-up runs, so the doll does not fold on the way up.
constexpr float kGettingUpSpring = 50000;
constexpr float kGettingUpSpringRate = 5000;
constexpr float kStandingSpringRate = 9000;
// With the hips unpinned in free fall the doll hangs on nothing but its own joints.
constexpr float kFreeFallHipSpring = 10;
constexpr float kDeadMuscles = 0.08f;
constexpr float kFallingCrossFade = 0.25f;

}  // namespace

void ActionDragDoll::Start() {
  // The controller draws the doll's id when it wakes; taking it here too keeps the ids right
  // whichever of the two starts first.
  if (!ragdollController && gameObject()->parent())
    ragdollController = gameObject()->parent()->GetComponent<Orvik::Controller::RagdollController>();
  // The id has to be settled before InitAction runs, since it is copied into every handle made
  // there.
  if (ragdollController && !ragdollController->randomId.empty()) ragdoll_id = ragdollController->randomId;
  if (!damageReciver && ragdollController)
    damageReciver = ragdollController->gameObject()->GetComponentInChildren<Receiver::ActionRagdollDamageReciver>(true);

  for (auto& attach : ragdollAttachBones) {
    if (!attach) continue;
    attach->GenerateTargetUID();
    // An attachment that still has no target id is left out, so GetAttachById cannot find it. If
    // two share an id, the later one in the list wins.
    if (!attach->unique_id_target.empty()) dictBoneAttach[attach->unique_id_target] = attach;
  }
  StartRoutine(InitAction());
}

void ActionDragDoll::Update() { CheckGetUp(); }

// Waits until the animator is ready, then gives the bones their drag handles and takes over the
// starting values. If the animator is missing or goes away during the wait, it ends early and
// initialized stays false.
Engine::Routine ActionDragDoll::InitAction() {
  if (!ragdoll) co_return;
  while (ragdoll && !ragdoll->isReady()) co_await Engine::NextFrame();
  Engine::RagdollAnimator* r = ragdoll.Get();
  if (!r) co_return;
  // This replaces the field's default with the animator's own strength, which CheckGetUp later
  // restores after a fall.
  initialMuscles = r->musclePower;

  auto addHandle = [&](int index) {
    Engine::GameObject* object = r->allBones()[static_cast<size_t>(index)].object.Get();
    if (!object) return;
    DraggerDoll* handle = object->GetComponent<DraggerDoll>();
    if (!handle) handle = object->AddComponent<DraggerDoll>();
    handle->ragdoll_id = ragdoll_id;
    // GetIdBone is evaluated as an argument, so the bone's id is read before Initialize has run. A
    // bone without a matching attachment gets null.
    handle->Initialize(this, index, GetAttachById(handle->GetIdBone()));
    lstBoneRagdoll.emplace_back(handle);
  };
  const auto& bones = r->allBones();
  // The chain holds pointers into allBones, so subtracting the start of that array gives the index
  // the handle needs.
  for (const Engine::RagdollBone* b : r->chain()) addHandle(static_cast<int>(b - bones.data()));

  // Feet are not in the animator's chain. Those it already drives get their handle here;
  // templates whose animator set-up has none hand theirs over, so the feet follow the walk
  // and can be grabbed like any other bone.
  for (bool left : {true, false}) {
    const Engine::RagdollBone* existing = left ? r->leftFoot() : r->rightFoot();
    if (existing) {
      if (existing->object && !existing->object->GetComponent<DraggerDoll>())
        addHandle(static_cast<int>(existing - r->allBones().data()));
      continue;
    }
    Engine::GameObject* foot = (left ? boneLeftFoot : boneRightFoot).Get();
    if (!foot || !r->RegisterFootBone(left, foot)) continue;
    // A newly registered foot is taken to be the last bone: with 16 bones after registration its
    // index is 15.
    if (!foot->GetComponent<DraggerDoll>()) addHandle(static_cast<int>(r->allBones().size()) - 1);
  }

  // Looked up again because the controller may not have been there when Start ran.
  if (!ragdollController && gameObject()->parent())
    ragdollController = gameObject()->parent()->GetComponent<Orvik::Controller::RagdollController>();
  if (ragdollController) {
    hipSpringInit = ragdollController->hipSpring;
    r->hipPinSpring = hipSpringInit;
  }
  initialized = true;
}

// Drives the doll each frame. The free-fall part returns early, so the code after it is for a doll
// that stands or is getting up.
void ActionDragDoll::CheckGetUp() {
  Engine::RagdollAnimator* r = ragdoll.Get();
  if (!r || !r->isReady()) return;
  const float dt = Engine::Time::deltaTime();
  const bool alive = !ragdollController || !ragdollController->is_dead;

  if (r->isFreeFall()) {
    if (changeMusclesPower) {
      r->hipPinSpring = kFreeFallHipSpring;
      // The strength moves by at most 1 per second, so going from 0.8 down to 0.2 takes 0.6
      // seconds.
      r->musclePower = Engine::MoveTowards(r->musclePower, posForceDrag, dt);
    }
    if (animate && alive) ComputeAnimate();
    if (autoGetUp) {
      // Being held or hit starts the long wait over, so a doll that is still being handled does
      // not rise. The settled time in toGetUpElapsed is left as it is.
      if (dragging || (damageReciver && damageReciver->isGetDamage))
        toWaitGetUp = 0;
      else if (alive)
        ComputeGetUp();
    }
    return;
  }

  // A doll with changeMusclesPower off takes this branch on every frame outside free fall: its
  // joints go on stiffening and its muscle strength is left alone.
  if (!changeMusclesPower || isGetting) {
    r->hipPinSpring = hipSpringInit;
    r->jointSpring = Engine::MoveTowards(r->jointSpring, kGettingUpSpring, kGettingUpSpringRate * dt);
    toGetUpElapsed = 0;
    toWaitGetUp += dt;
  } else {
    // Strength and stiffness are eased back rather than set, while the hip pin returns to full at
    // once.
    r->musclePower = Engine::MoveTowards(r->musclePower, initialMuscles, dt);
    r->jointSpring = Engine::MoveTowards(r->jointSpring, initConfigSpring, kStandingSpringRate * dt);
    r->hipPinSpring = hipSpringInit;
  }
  if (animate && alive) CheckAnimationAction();
}

// Two clocks can start a get-up: more than 1 second settled on the ground, or more than
// delay_count_getup seconds unsettled, so a doll that keeps twitching rises in the end as well.
void ActionDragDoll::ComputeGetUp() {
  Engine::RagdollAnimator* r = ragdoll.Get();
  if (!r) return;
  // While the lying pose does not allow a get-up, neither clock runs.
  if (r->CanGetUp(kGetUpTolerance, false) == Engine::RagdollLyingPose::None) return;
  const float dt = Engine::Time::deltaTime();
  const bool settled = r->ProbeGroundBelowHips(groundMaskForGetup, kGroundProbe) && r->SpineLimbSpin() < kSettledSpin &&
                       r->SpineLimbSpeed() < kSettledSpeed;
  if (settled) {
    // Unsettled frames do not clear this clock, so 0.6 seconds at rest, a jolt and another 0.5
    // seconds are enough to rise.
    toGetUpElapsed += dt;
    if (toGetUpElapsed <= kSettledSeconds) return;
    toGetUpElapsed = 0;
  } else {
    toWaitGetUp += dt;
    if (toWaitGetUp <= delay_count_getup) return;
  }
  toWaitGetUp = 0;
  AutoGetUpCode(0);
}

void ActionDragDoll::AutoGetUpCode(float delay) {
  if (isGetting || (ragdollController && ragdollController->is_dead)) return;
  if (delay > 0) {
    // The pointer and the wait are parameters, which a coroutine copies into its own frame.
    // Captures would belong to the temporary lambda, which is gone by the time the wait ends.
    StartRoutine([](ActionDragDoll* self, float wait) -> Engine::Routine {
      co_await Engine::WaitForSeconds(wait);
      self->BeginGetUp();
    }(this, delay));
    return;
  }
  BeginGetUp();
}

void ActionDragDoll::BeginGetUp() {
  // Checked again: a delayed get-up may find the doll dead or already rising.
  if (isGetting || (ragdollController && ragdollController->is_dead)) return;
  Engine::RagdollAnimator* r = ragdoll.Get();
  if (!r) return;
  // Raised before anything else so that a second request returns at the check above.
  isGetting = true;
  float seconds = 4;
  if (ragdollController) {
    // The controller's value becomes the new standing hip spring; CheckGetUp copies it to the
    // animator on its next pass outside free fall.
    hipSpringInit = ragdollController->GetOffSetHipPin();
    seconds = ragdollController->CalcuTimeGetUp();
  }
  r->GetUpWithoutTurning(groundMaskForGetup, 1.0f, 0.8f, seconds);
  StartRoutine([](ActionDragDoll* self, float wait) -> Engine::Routine {
    co_await Engine::WaitForSeconds(wait);
    // The flag falls by time alone, after the same number of seconds that the animator was given
    // for the get-up.
    self->isGetting = false;
  }(this, seconds));
  SetAnimIdle();
}

void ActionDragDoll::StopComputeAutoGetUp() {
  // The long wait starts from zero with each knock-down, and the free fall set next is what moves
  // CheckGetUp to its falling branch.
  toWaitGetUp = 0;
  if (ragdoll) ragdoll->SetFreeFall(true);
}

void ActionDragDoll::SetDead() {
  // Both targets of CheckGetUp are lowered, the standing one and the falling one, so neither
  // branch can bring the strength back. Getting up again is barred by the controller's is_dead,
  // not here.
  initialMuscles = kDeadMuscles;
  posForceDrag = kDeadMuscles;
  if (Engine::RagdollAnimator* r = ragdoll.Get()) {
    r->rightArmForce = 1;
    r->leftArmForce = 1;
    r->SetFreeFall(true);
  }
}

void ActionDragDoll::DestroyAllPath() {
  for (auto& handle : lstBoneRagdoll)
    if (DraggerDoll* d = handle.Get()) Engine::World::Destroy(d->gameObject());
}

// Finds the physical bone whose handle is linked to the given attachment object. It compares the
// objects, not ids, and returns null if no handle matches.
Engine::GameObject* ActionDragDoll::GetBoneByAttach(const Engine::GameObject* trsAttach) const {
  if (!trsAttach) return nullptr;
  for (const auto& handle : lstBoneRagdoll) {
    DraggerDoll* d = handle.Get();
    if (!d) continue;
    Orvik::Helper::RagdollAttachBone* attach = d->GetAttachBone();
    if (attach && attach->gameObject() == trsAttach) return d->gameObject();
  }
  return nullptr;
}

Orvik::Helper::RagdollAttachBone* ActionDragDoll::GetAttachById(const std::string& id) const {
  auto it = dictBoneAttach.find(id);
  return it == dictBoneAttach.end() ? nullptr : it->second.Get();
}

Engine::GameObject* ActionDragDoll::GetBoneAliveNearest(const Engine::Vector3& pos) const {
  Engine::GameObject* best = nullptr;
  // The starting value is also the reach: live attachments 999 or more away are not considered,
  // and with none nearer the result is null.
  float bestDistance = 999;
  for (const auto& a : ragdollAttachBones) {
    const Orvik::Helper::RagdollAttachBone* attach = a.Get();
    if (!attach || attach->is_dead) continue;
    const float distance = glm::distance(pos, attach->gameObject()->transform().position());
    if (distance < bestDistance) {
      best = GetBoneByAttach(attach->gameObject());
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<DraggerDoll*> ActionDragDoll::GetBoneAttack() const {
  std::vector<DraggerDoll*> out;
  for (const auto& handle : lstBoneRagdoll) {
    DraggerDoll* d = handle.Get();
    if (!d) continue;
    Orvik::Helper::RagdollAttachBone* attach = d->GetAttachBone();
    // Only bones whose attachment is present, still has voxels to offer by its own test and is not
    // dead are handed out.
    if (attach && attach->IsAvaiableVoxel() && !attach->is_dead) out.push_back(d);
  }
  return out;
}

bool ActionDragDoll::IsFalling() const { return ragdoll && ragdoll->isFreeFall(); }

Engine::GameObject* ActionDragDoll::GetRootBone() const {
  if (!ragdoll) return nullptr;
  const Engine::RagdollBone* hips = ragdoll->FindBone(static_cast<int>(Engine::HumanBone::Pelvis));
  return hips ? hips->object.Get() : nullptr;
}

// ---- animation states ---------------------------------------------------------------------

Engine::Animator* ActionDragDoll::AnimatorOrNone() const { return ragdoll ? ragdoll->animator() : nullptr; }

namespace {

void SetBools(Engine::Animator& a, std::initializer_list<const char*> names, bool value) {
  // Animators differ between dolls, so a parameter an animator does not have is skipped instead of
  // being set.
  for (const char* n : names)
    if (a.HasParameter(n)) a.SetBool(n, value);
}

}  // namespace

void ActionDragDoll::SetAnimIdle() {
  Engine::Animator* a = AnimatorOrNone();
  if (!a) return;
  SetBools(*a, {"Dragging", "Walking", "Shoot", "Impact", "Hand_Atk"}, false);
  ragdoll->SwitchAnimatorOn();
  // Plays the state from its beginning on every call, with no cross-fade.
  a->Play("Idle", 0, 0.0f);
}

void ActionDragDoll::SetAnimWalk() { SetOnlyAnim("Walking"); }
void ActionDragDoll::SetAnimShoot() { SetOnlyAnim("Shoot"); }
void ActionDragDoll::SetAnimImpact() { SetOnlyAnim("Impact"); }
void ActionDragDoll::SetAnimHandAtk() { SetOnlyAnim("Hand_Atk"); }

// Clears the other action parameters before raising the wanted one, so two actions are not on
// together.
void ActionDragDoll::SetOnlyAnim(const char* parameter) {
  Engine::Animator* a = AnimatorOrNone();
  if (!a) return;
  for (const char* p : {"Dragging", "Walking", "Shoot", "Impact", "Hand_Atk"})
    if (std::string_view(p) != parameter && a->HasParameter(p)) a->SetBool(p, false);
  ragdoll->SwitchAnimatorOn();
  SetBools(*a, {parameter}, true);
}

void ActionDragDoll::SetAnimBurn() {
  Engine::Animator* a = AnimatorOrNone();
  if (!a) return;
  SetBools(*a, {"Walking"}, false);
  // Dragging doubles as the mark that the fall is already playing. Without this return the
  // cross-fade would start over on every frame the doll burns.
  if (!a->HasParameter("Dragging") || a->GetBool("Dragging")) return;
  SetBools(*a, {"Dragging"}, true);
  a->CrossFade("Falling", kFallingCrossFade);
}

void ActionDragDoll::ResetValueAnim() {
  Engine::Animator* a = AnimatorOrNone();
  if (!a) return;
  SetBools(*a, {"Dragging", "Walking"}, false);
}

void ActionDragDoll::ComputeAnimate() {
  const bool burning = ragdollController && ragdollController->IsBurn();
  if (!dragging && !burning) {
    SetAnimIdle();
    return;
  }
  Engine::Animator* a = AnimatorOrNone();
  // is_play_anim holds back only the falling animation; the idle branch above does not look at it.
  if (!a || !is_play_anim) return;
  if (!a->HasParameter("Dragging") || a->GetBool("Dragging")) return;
  SetBools(*a, {"Dragging"}, true);
  a->CrossFade("Falling", kFallingCrossFade);
}

// Walking wins over burning, so a doll that walks while on fire shows the walk.
void ActionDragDoll::CheckAnimationAction() {
  Orvik::Ragdoll::RagdollMove* move = ragdollController ? ragdollController->GetRagdollMove() : nullptr;
  if (move && move->IsSetAnimWalk())
    SetAnimWalk();
  else if (ragdollController && ragdollController->IsBurn())
    SetAnimBurn();
  else
    ResetValueAnim();
}

ORVIK_REGISTER_COMPONENT(ActionDragDoll)

}  // namespace Orvik::Action
