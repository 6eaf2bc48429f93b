/*
 * Turns contacts and explicit hits on a doll's limbs into voxel destruction, limb loss, falls,
 * blood and sound. A contact enters through RagdAnim_LimbContactBegin, is measured against a limit
 * set by the other object's tag, and may end in TearOff and KnockDown; objects that hurt over time
 * are handed to a routine that lives until the contact ends. Explosions and arrows share
 * ApplyExplosiveHit, while flame and acid share ApplyStatus. All of them work on the limb's
 * attachment and its voxel model. Contacts and explosions also share a fall budget,
 * currentFallAtPower, which Update refills once a hit period is over.
 */
#include "ragdoll/ActionRagdollDamageReciver.h"

#include <cmath>

#include "audio/GameAudio.h"
#include "common/GameEffectController.h"
#include "common/GameUtils.h"
#include "common/ID_Effect.h"
#include "common/LayerGame.h"
#include "common/SandboxScene.h"
#include "common/TagGame.h"
#include "common/TriggerSkillAction.h"
#include "destruction/VoxelDestructAction.h"
#include "destruction/VoxelObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollEquipment.h"

namespace Orvik::Action::Receiver {

ORVIK_REGISTER_COMPONENT(ActionRagdollDamageReciver)

using Engine::Vector3;
using Orvik::Controller::Color_HP;
using Orvik::Controller::RagdollController;
using Orvik::Helper::Effect_Type;
using Orvik::Helper::ID_Effect;
using Orvik::Helper::RagdollAttachBone;
using Orvik::Utils::LayerGame;
using Orvik::Utils::SandboxScene;

namespace {

constexpr float kTinySpeed = 1e-5f;
// A dragged doll hitting floor or wall counts its limb's speed half again.
constexpr float kDropMotionScale = 1.5f;
constexpr float kDefaultPush = 0.5f;
// Below this fall budget a reacting hit knocks the doll down instead of nudging it.
constexpr float kStrongReaction = 10;
constexpr float kNudgeSeconds = 0.175f;
constexpr float kHipsPushSeconds = 0.25f;
constexpr float kFallCrossFade = 0.1f;
constexpr float kLimpMuscles = 0.01f;
constexpr float kLimpFade = 0.8f;
constexpr float kLimpDelay = 0.1f;
constexpr float kTornImpactDivisor = 2;
constexpr float kStatusContactPerTick = 5;
constexpr float kHitVolume = 0.7f;
constexpr float kArrowTornImpact = 5;
constexpr float kArrowLimbImpact = 15;
constexpr float kArrowLimbSeconds = 0.1f;
constexpr int kFragmentsCrowded = 5;
constexpr int kFragmentsNormal = 10;
constexpr float kBulletLinger = 0.1f;

// A vector too short to have a direction becomes zero instead of being divided by almost nothing.
// Blood relies on this and tests for exactly zero.
Vector3 Normalized(const Vector3& v) {
  const float l = glm::length(v);
  return l > kTinySpeed ? v / l : Vector3(0);
}

DraggerDoll* DragBone(Engine::LimbContactReporter& limb) { return limb.LimbComponent<DraggerDoll>(); }

RagdollAttachBone* Attachment(Engine::LimbContactReporter& limb) {
  DraggerDoll* bone = DragBone(limb);
  return bone ? bone->GetAttachBone() : nullptr;
}

Orvik::Data::Projectiles_Type StatusKind(Effect_Type t) {
  // Every effect other than Flame is treated as Acid here.
  return t == Effect_Type::Flame ? Orvik::Data::Projectiles_Type::Flame : Orvik::Data::Projectiles_Type::Acid;
}

}  // namespace

void ActionRagdollDamageReciver::Start() {
  currentFallAtPower = FallAtPower;
  // These two calls fill the cached references early. Both methods search again on later calls if
  // nothing was found yet.
  Posture();
  Controller();
}

// Looks on its own object first, then asks a controller further up the tree. It must not call
// Controller, which itself starts with Posture.
ActionDragDoll* ActionRagdollDamageReciver::Posture() {
  if (!actionDragDoll) {
    actionDragDoll = gameObject()->GetComponent<ActionDragDoll>();
    if (!actionDragDoll) {
      if (auto* c = gameObject()->GetComponentInParent<RagdollController>()) actionDragDoll = c->actionDragDoll;
    }
  }
  return actionDragDoll.Get();
}

RagdollController* ActionRagdollDamageReciver::Controller() {
  if (!controller_) {
    if (ActionDragDoll* p = Posture(); p && p->ragdollController) controller_ = p->ragdollController;
    if (!controller_) controller_ = gameObject()->GetComponentInParent<RagdollController>();
  }
  return controller_.Get();
}

void ActionRagdollDamageReciver::Update() {
  if (!isGetDamage) return;
  // The clock runs only during a hit period and reacting hits set it back to zero. Hits that
  // follow closely therefore wear down the same fall budget, and a pause longer than timeRechange
  // restores it.
  timeHitChange += Engine::Time::deltaTime();
  if (timeHitChange > timeRechange) {
    timeHitChange = 0;
    isGetDamage = false;
    isGettingDamageExplose = false;
    currentFallAtPower = FallAtPower;
  }
}

// Gives the motion a contact must exceed to do damage, by the tag of the striking object. A motion
// of 12 passes for an arrow, whose limit is 10, but not for metal at 20 or for an unlisted tag at
// 30.
float ActionRagdollDamageReciver::GetMinFactorEffectDamage(const std::string& tagName) {
  static const std::unordered_map<std::string, float> dictMinFactorEffectDamage = {
      {"bullet", 0.001f}, {"stabbing", 15}, {"paper", 20}, {"metal", 20}, {"arrow", 10}};
  auto it = dictMinFactorEffectDamage.find(tagName);
  return it == dictMinFactorEffectDamage.end() ? 30.f : it->second;
}

// ---- shared steps ----------------------------------------------------------------------------

void ActionRagdollDamageReciver::TearOff(Engine::LimbContactReporter& limb) {
  Engine::Joint* joint = limb.joint();
  // A limb that is already off, or has no joint to lose, is left alone, so calling this twice does
  // no harm.
  if (limb.jointBroken() || !joint) return;
  // The joint is not removed here: the load it can bear is lowered to 1. The animator and the
  // attachment are told separately that the bone is gone.
  joint->SetBreakForce(1);
  if (Engine::RagdollAnimator* r = limb.ragdoll()) r->SetBoneBroken(limb.body());
  if (RagdollAttachBone* attach = Attachment(limb)) attach->SetBoneBreak(Controller());
  // The part lives on by itself, out of the doll's tree, so it stays when the doll goes.
  if (Engine::GameObject* container = SandboxScene::Container()) limb.gameObject()->SetParent(container, true);
}

// Sends the doll into free fall and lets its muscles fade. The push is optional: explosive hits
// pass null and contacts pass the address of a local vector, so it is valid only during this call.
void ActionRagdollDamageReciver::KnockDown(Engine::LimbContactReporter& limb, const Vector3* push) {
  Engine::RagdollAnimator* r = limb.ragdoll();
  // Done before the animator check, because the posture has its own reference to the animator and
  // must restart its get-up wait either way.
  if (ActionDragDoll* p = Posture()) p->StopComputeAutoGetUp();
  if (!r) return;
  if (Engine::Animator* a = r->animator()) a->CrossFade("Fall", kFallCrossFade);
  Engine::RigidBody* body = limb.body();
  if (limb.isHips() && body) {
    // Hips that are held kinematic would not answer to the push, so they are released first.
    body->SetKinematic(false);
    if (push) r->LimbImpact(body, *push, kHipsPushSeconds);
  }
  r->SetFreeFall(true);
  // Hips with a push receive this second, shorter impact in addition to the one above.
  if (push && body) r->LimbImpact(body, *push, kNudgeSeconds);
  r->FadeMusclePower(kLimpMuscles, kLimpFade, kLimpDelay);
}

void ActionRagdollDamageReciver::Blood(bool large, const Vector3& point, const Vector3& n, Engine::GameObject* parent) {
  // An all-zero point is how callers say that the contact had no point, so nothing is drawn for
  // it.
  if (point == Vector3(0)) return;
  const RagdollController* c = Controller();
  const bool gray = c && c->color_HP == Color_HP::Gray;
  ID_Effect id = large ? ID_Effect::Blood_impact_large_red : ID_Effect::Blood_impact_medium_red;
  // The gray effects are expected exactly 1000 above their red counterparts in ID_Effect; a new
  // blood effect has to keep that distance.
  if (gray) id = static_cast<ID_Effect>(static_cast<int>(id) + 1000);
  const Engine::Quaternion facing = n == Vector3(0) ? Engine::Quaternion(1, 0, 0, 0) : Engine::LookRotation(n);
  Vector3 at = point;
  // With a parent the point is handed over in the parent's local space, otherwise in world space.
  if (parent) at = parent->transform().InverseTransformPoint(point);
  Orvik::Controller::GameEffectController::CreateVFX(id, at, facing, parent);
}

void ActionRagdollDamageReciver::PlayHitSound(bool drop) {
  if (!soundsLoaded_) {
    // Set before loading, so a clip that fails to load is not tried again at each hit.
    soundsLoaded_ = true;
    if (!clipDrop.empty()) dropSound_ = Engine::AudioClip::Load(clipDrop);
    if (!clipHit.empty()) hitSound_ = Engine::AudioClip::Load(clipHit);
  }
  const Engine::AudioClipRef& clip = drop ? dropSound_ : hitSound_;
  GameAudio* audio = GameAudio::Get();
  if (!audio || !clip) return;
  const RagdollController* c = Controller();
  // The key is built from the doll's id, as in ragdoll_1_hit, which keeps the sounds of different
  // dolls apart.
  audio->PlaySFX((c ? c->GetRagdollId() : std::string()) + "_hit", clip, kHitVolume, true, false);
}

// ---- contacts ----------------------------------------------------------------------------------

void ActionRagdollDamageReciver::RagdAnim_LimbContactBegin(Engine::LimbContactReporter& limb) {
  // Contacts are ignored while an explosive hit is being worked off, until Update ends that hit
  // period.
  if (!limb.hasContact() || isGettingDamageExplose) return;
  const Engine::Collision& contact = limb.latestContact();
  Engine::GameObject* other = contact.gameObject;
  if (!other || other->isPendingDestroy()) return;
  const int layer = other->layer();
  // The range test must come first, since shifting by a negative number or by more than 31 is
  // undefined. Layer 8 then tests bit 256 of the mask.
  if (layer < 0 || layer > 31 || !(layerMaskRecive & (1u << layer))) return;
  RagdollController* controller = Controller();
  // What the doll holds (and its own bones) is part of the doll.
  if (controller && other->GetComponentInParent<RagdollController>() == controller) return;
  if (const auto* hand = controller ? controller->GetRagdollEquipment() : nullptr; hand && hand->Holds(other)) return;

  Engine::RigidBody* limbBody = limb.body();
  float motion = 0;
  Vector3 d(0);
  bool drop = false;
  if (layer == LayerGame::Wall_Ceil || layer == LayerGame::Floor) {
    ActionDragDoll* posture = Posture();
    Engine::RagdollAnimator* r = limb.ragdoll();
    // Floor and walls hurt only a doll that is being dragged in free fall and is not getting up,
    // so ordinary steps and falls do not count.
    if (!posture || !r || !posture->dragging || !r->isFreeFall() || posture->isGetting || !limbBody) return;
    // The limb's speed as it met the floor: the contact's relative velocity is taken before
    // the step, while the body's own velocity is already what the floor left of it.
    const Vector3 v = -contact.relativeVelocity;
    // A limb meeting the floor at speed 8 counts as motion 12.
    motion = kDropMotionScale * glm::length(v);
    d = Normalized(v);
    drop = true;
  } else {
    // Outside floor and walls the striking object needs a rigid body, because its mass goes into
    // the motion.
    if (!contact.rigidbody) return;
    const float speed = glm::length(contact.relativeVelocity);
    motion = Orvik::Utils::GameUtils::KineticEnergyMotion(contact.rigidbody->mass(), speed);
    d = Normalized(contact.relativeVelocity);
    if (other->tag() == Orvik::Utils::TagGame::Stabbing && !contact.contacts.empty())
      if (auto* skill = other->GetComponent<TriggerSkillAction>()) skill->CreateSkill(contact.contacts.front().point);
  }
  const Vector3 point = contact.contacts.empty() ? Vector3(0) : contact.contacts.front().point;
  // Points back against the relative motion and serves as the facing for blood and as the
  // direction for dismembering.
  const Vector3 n = -Normalized(contact.relativeVelocity);
  const float h = GetMinFactorEffectDamage(other->tag());

  // A source of lasting damage leaves the one-time path here: its damage comes from the routine
  // alone, with no hit sound and no motion limit.
  if (auto* dot = other->GetComponent<VoxelDestructAction>(); dot && dot->damage_per_sec) {
    const uint64_t key = other->instanceId();
    // Records are kept by object, so a second limb touching the same object does not start a
    // second routine.
    if (lstTransDamagePerSec.contains(key)) return;
    // An empty record goes in before the routine starts, because the routine may finish inside
    // StartRoutine and erase its own entry. Adding it only afterwards would leave a record that
    // nothing removes, and the object could not hurt again.
    lstTransDamagePerSec[key] = Engine::RoutineHandle{};
    const Engine::RoutineHandle handle = StartRoutine(RagdAnim_ApplyDamagePerSec(&limb, dot, DragBone(limb), key));
    // A routine that ended at once has already dropped its record.
    if (auto it = lstTransDamagePerSec.find(key); it != lstTransDamagePerSec.end()) it->second = handle;
    return;
  }

  // These values stand when the striking object has no destruct action: no damage, hence no
  // reaction and no blood.
  float hpDamage = 0, power = motion, e = kDefaultPush;
  bool torn = false;
  RagdollAttachBone* attach = Attachment(limb);
  // The raw motion has to pass the tag's limit before anything is destroyed; the scaled power is
  // tested separately further down.
  if (attach && motion > h) {
    VoxelDestructAction* action = other->GetComponentInParent<VoxelDestructAction>();
    if (action) {
      action->OnDestructionVoxel(scale_ApplyDamage, contact, attach->Model());
      e = action->impact_power;
      // A motion of 40 with a damage_scale_hp of 0.5 gives a power of 20, which is what the
      // tearing threshold and the reaction are compared with.
      power = motion * action->damage_scale_hp;
      hpDamage = action->damage_action;
      // An object that names no damage of its own still does 10 if its power is over the limit.
      if (hpDamage == 0 && power > h) hpDamage = 10;
      // The attachment takes the damage into account and answers with the power needed to tear
      // this limb off.
      const float threshold = attach->RecalculateDismember(controller, hpDamage, point, n);
      for (Effect_Type t : {Effect_Type::Flame, Effect_Type::Acid}) {
        // An object can carry both effects. The status gets no instant damage, since the hit
        // itself has been dealt with, only the amount per tick.
        if (!action->HasEffect(t)) continue;
        if (Engine::MaterialPtr m = SandboxScene::StatusMaterial(StatusKind(t)))
          attach->ApplyDamageStatus(controller, 0, kStatusContactPerTick, m, t);
      }
      if (!controller || !controller->is_dead) PlayHitSound(drop);
      if (hpDamage > 0 && power > threshold) {
        TearOff(limb);
        torn = true;
      }
    } else if (!controller || !controller->is_dead) {
      PlayHitSound(drop);
    }
  }

  // Tearing is enough for a reaction; any other hit must both do damage and have power over the
  // tag's limit.
  const bool react = torn || (hpDamage > 0 && power > h);
  if (react) {
    timeHitChange = 0;
    isGetDamage = true;
    const float old = currentFallAtPower;
    // The budget loses the raw motion, not the scaled power. From 30, a first hit of 12 leaves 18
    // and only nudges the doll; a second leaves 6, which is below 10, and knocks it down.
    currentFallAtPower = old - motion;
    if (torn || old - motion < kStrongReaction) {
      const Vector3 push = e * d;
      KnockDown(limb, &push);
      if (torn) {
        if (Engine::RagdollAnimator* r = limb.ragdoll())
          r->DistanceWeightedImpact(e * e * d, 0, point, kTornImpactDivisor, limb.gameObject()->name());
        // The torn limb starts its separate life from rest, after the impacts have been given out.
        if (limbBody) limbBody->SetVelocity(Vector3(0));
      }
    } else if (Engine::RagdollAnimator* r = limb.ragdoll(); r && limbBody) {
      r->LimbImpact(limbBody, d, kNudgeSeconds);
    }
  }
  // Damage without a reaction still bleeds, but with the medium effect instead of the large one.
  if (react || hpDamage > 0) Blood(react, point, n, nullptr);

  if (other->tag() == Orvik::Utils::TagGame::Bullet) {
    // Switched off at once so that it cannot strike again during the 0.1 seconds before it is
    // destroyed.
    other->SetActive(false);
    Engine::World::Destroy(other, kBulletLinger);
  }
}

// Ends lasting damage when the contact with its source ends. The record is found by the object
// alone, whichever limb reports the end.
void ActionRagdollDamageReciver::RagdAnim_LimbContactEnd(Engine::LimbContactReporter& limb) {
  Engine::GameObject* other = limb.latestContact().gameObject;
  if (!other) return;
  auto it = lstTransDamagePerSec.find(other->instanceId());
  if (it == lstTransDamagePerSec.end()) return;
  // Copied out before the erase, because the iterator and the handle it refers to are gone
  // afterwards.
  const Engine::RoutineHandle handle = it->second;
  lstTransDamagePerSec.erase(it);
  StopRoutine(handle);
}

// Applies lasting damage at once and then every second, until the damaging object or the limb is
// gone or RagdAnim_LimbContactEnd stops it.
Engine::Routine ActionRagdollDamageReciver::RagdAnim_ApplyDamagePerSec(Engine::LimbContactReporter* limbIn,
                                                                        VoxelDestructAction* destructActionIn,
                                                                        DraggerDoll* dollBoneIn, uint64_t key) {
  // Everything is held by handle: the limb, the damaging object or the doll may go at any pass.
  const Engine::Ref<Engine::LimbContactReporter> limbRef(limbIn);
  const Engine::Ref<VoxelDestructAction> destructAction(destructActionIn);
  const Engine::Ref<DraggerDoll> dollBone(dollBoneIn);
  Engine::Collision contact = limbIn->latestContact();
  // The copied contact is used for many passes, during which the objects it points to may be
  // destroyed. Its pointers are cleared, leaving only values such as the points and the relative
  // velocity.
  contact.collider = nullptr;
  contact.rigidbody = nullptr;
  contact.gameObject = nullptr;
  for (auto& p : contact.contacts) p.thisCollider = p.otherCollider = nullptr;
  const Vector3 point = contact.contacts.empty() ? Vector3(0) : contact.contacts.front().point;

  // Checked anew after each wait, and the raw pointers below are taken again in each pass, so none
  // is carried across the wait.
  while (destructAction && limbRef) {
    VoxelDestructAction* action = destructAction.Get();
    Engine::LimbContactReporter& limb = *limbRef.Get();
    RagdollAttachBone* attach = dollBone ? dollBone->GetAttachBone() : nullptr;
    action->OnDestructionVoxel(scale_ApplyDamage, contact, attach ? attach->Model() : nullptr);
    const Vector3 n = -Normalized(contact.relativeVelocity);
    const float e = action->impact_power;
    const float k = action->damage_scale_hp;
    const float hpDamage = action->damage_action;
    // A limb without an attachment has a threshold of 0, so any positive damage with a positive
    // scale tears it off.
    const float threshold = attach ? attach->RecalculateDismember(Controller(), hpDamage, point, n) : 0;
    isGetDamage = true;
    // With a budget of 30 and damage of 10, the third pass reaches 0 and the doll falls, unless
    // Update has refilled the budget in between.
    currentFallAtPower -= hpDamage;
    bool torn = false;
    // A lasting contact has no fresh motion to scale, so damage_scale_hp itself is compared with
    // the threshold.
    if (hpDamage > 0 && k > threshold) {
      TearOff(limb);
      torn = true;
    }
    if (torn || currentFallAtPower <= 0) {
      timeHitChange = 0;
      const Vector3 push = e * n;
      KnockDown(limb, &push);
      if (Engine::RagdollAnimator* r = limb.ragdoll())
        r->DistanceWeightedImpact(e * e * n, 0, point, kTornImpactDivisor, limb.gameObject()->name());
      if (Engine::RigidBody* body = limb.body()) body->SetVelocity(Vector3(0));
    }
    // Attached to the bone, if there is one, so the blood moves along with the limb between
    // passes.
    Blood(false, point, n, dollBone ? dollBone->gameObject() : nullptr);
    co_await Engine::WaitForSeconds(1);
  }
  // Reached when the object or limb has gone. Removing the record lets the same key start a new
  // routine later.
  if (auto it = lstTransDamagePerSec.find(key); it != lstTransDamagePerSec.end()) lstTransDamagePerSec.erase(it);
}

// ---- explicit hits -----------------------------------------------------------------------------

void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter& limb,
                                                                  const std::any& damage, float forceApply,
                                                                  float upwardsModifier) {
  // The pointer form of any_cast yields null for another type, so damage of an unknown kind is
  // ignored instead of throwing.
  if (const auto* d = std::any_cast<vDamage>(&damage))
    RagdAnim_OnReciveDamageExplosive(limb, *d, forceApply, upwardsModifier);
}

// The part that explosions and arrows share: it carves the voxel model, works out the force and
// tears the limb off if that is strong enough. Falling is left to the callers, which read torn,
// force and ran from the result; ran stays false if there was no model or too little force.
ActionRagdollDamageReciver::ExplosiveHit ActionRagdollDamageReciver::ApplyExplosiveHit(
    Engine::LimbContactReporter& limb, const vDamage& damage, float forceApply, float upwardsModifier, float minForce,
    const Vector3& n) {
  ExplosiveHit hit;
  RagdollAttachBone* attach = Attachment(limb);
  VoxelDestruction::VoxelObject* model = attach ? attach->Model() : nullptr;
  if (!model || !(forceApply > minForce)) return hit;
  hit.ran = true;
  // From here on RagdAnim_LimbContactBegin drops ordinary contacts until the hit period ends.
  isGettingDamageExplose = true;
  // The hit period starts here even when the doll keeps its feet: only its end clears the
  // flag above, and a doll shot while standing would otherwise shrug off blades for good.
  isGetDamage = true;
  timeHitChange = 0;
  // In a crowded scene a hit may shed only 5 fragments instead of 10, which keeps the number of
  // loose pieces down.
  model->max_fragment_removal = SandboxScene::Crowded() ? kFragmentsCrowded : kFragmentsNormal;
  // The modifier scales the destruction only. Damage 20 with a modifier of 0.5 and a scale of 1
  // carves with 10, while the dismember call below still gets the full 20.
  model->AddDestruction(damage.damageValue * upwardsModifier * scale_ApplyDamage, damage.hitPosition, n);
  attach->ResetTimeCount();
  const float threshold = attach->RecalculateDismember(Controller(), damage.damageValue, damage.hitPosition, n);
  // Damage 20 with forceApply 3 gives 60, which has to exceed the attachment's threshold to tear
  // the limb off.
  hit.force = damage.damageValue * forceApply;
  if (damage.damageValue > 0 && hit.force > threshold) {
    TearOff(limb);
    hit.torn = true;
  }
  return hit;
}

void ActionRagdollDamageReciver::ApplyFlameFromExplosion(Engine::LimbContactReporter& limb, const vDamage& damage) {
  // Searches within the text, so a damage type that merely contains flame sets the limb alight as
  // well.
  if (damage.damageType.find("flame") == std::string::npos) return;
  Engine::MaterialPtr m = SandboxScene::StatusMaterial(Orvik::Data::Projectiles_Type::Flame);
  RagdollAttachBone* attach = Attachment(limb);
  if (!m || !attach) return;
  // The model learns the point before the status starts, so that the effect has a place to begin
  // from.
  if (VoxelDestruction::VoxelObject* model = attach->Model()) model->SetLastPointDestruction(damage.hitPosition);
  attach->ApplyDamageStatus(Controller(), 0, damage.damageValuePerSec, m, Effect_Type::Flame);
}

void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageExplosive(Engine::LimbContactReporter& limb,
                                                                  const vDamage& damage, float forceApply,
                                                                  float upwardsModifier) {
  // Runs from the sender to the hit point. If both are the same place, it is zero and the blood
  // takes its default facing.
  const Vector3 dir = Normalized(damage.hitPosition - damage.posSender);
  const Vector3 n = -dir;
  const ExplosiveHit hit = ApplyExplosiveHit(limb, damage, forceApply, upwardsModifier, 0.001f, n);
  if (hit.ran && ((damage.damageValue > 0 && hit.force > 0.001f) || hit.torn)) {
    // An explosion that does damage uses up the whole fall budget at once, so the doll goes down
    // however much was left.
    currentFallAtPower = 0;
    isGetDamage = true;
    timeHitChange = 0;
    KnockDown(limb, nullptr);
  }
  // Blood and flame follow even if the hit was too weak to run or the limb has no model; each
  // makes its own checks.
  Blood(true, damage.hitPosition, n, nullptr);
  ApplyFlameFromExplosion(limb, damage);
}

void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageArrow(Engine::LimbContactReporter& limb,
                                                              const vDamage& damage, float forceApply,
                                                              float upwardsModifier, bool forceFall) {
  const Vector3 dir = Normalized(damage.hitPosition - damage.posSender);
  const Vector3 n = -dir;
  // The minimum force is 0 here, against 0.001 for explosions, so any positive force counts.
  const ExplosiveHit hit = ApplyExplosiveHit(limb, damage, forceApply, upwardsModifier, 0, n);
  Engine::RagdollAnimator* r = limb.ragdoll();
  // A torn limb makes the doll fall in any case; a mere wound does so only if the caller asks for
  // it with forceFall.
  const bool fall = hit.torn || (hit.ran && damage.damageValue > 0 && hit.force > 0 && forceFall);
  if (fall) {
    currentFallAtPower = 0;
    isGetDamage = true;
    timeHitChange = 0;
    KnockDown(limb, nullptr);
    // The wider impact along the arrow's path is added only when the limb came off; the push on
    // the struck limb below comes with every fall.
    if (r && hit.torn)
      r->DistanceWeightedImpact(kArrowTornImpact * dir, kNudgeSeconds, damage.hitPosition, kTornImpactDivisor,
                                limb.gameObject()->name());
    if (r && limb.body()) r->LimbImpact(limb.body(), kArrowLimbImpact * dir, kArrowLimbSeconds);
  }
  Blood(true, damage.hitPosition, n, nullptr);
  ApplyFlameFromExplosion(limb, damage);
}

// Carves the model and updates the dismember state, but neither tears the limb off nor knocks the
// doll down. It also leaves the hit period and the fall budget alone.
void ActionRagdollDamageReciver::RagdAnim_OnReviceDamageMachine(Engine::LimbContactReporter& limb,
                                                                const vDamage& damage, float /*forceApply*/,
                                                                const Vector3& direct, bool /*freeFall*/) {
  RagdollAttachBone* attach = Attachment(limb);
  VoxelDestruction::VoxelObject* model = attach ? attach->Model() : nullptr;
  // Damage per second alone is enough to go on, in which case the model is given a destruction of
  // 0.
  if (!model || !(damage.damageValue > 0 || damage.damageValuePerSec > 0)) return;
  // The damage goes in as it is, without the scale_ApplyDamage that contacts and explosions use.
  model->AddDestruction(damage.damageValue, damage.hitPosition, direct);
  attach->RecalculateDismember(Controller(), damage.damageValue, damage.hitPosition, direct);
  Blood(true, damage.hitPosition, -Normalized(direct), nullptr);
}

// Flame and acid both end here and differ only in material and type. The type is cast straight to
// Effect_Type, so callers must pass one of its values.
void ActionRagdollDamageReciver::ApplyStatus(Engine::LimbContactReporter& limb, const vDamage& damage,
                                             const Engine::MaterialPtr& material, int type) {
  RagdollAttachBone* attach = Attachment(limb);
  // Without a material there is nothing to show the status with, so neither its instant nor its
  // lasting damage is applied.
  if (!attach || !material) return;
  if (VoxelDestruction::VoxelObject* model = attach->Model()) model->SetLastPointDestruction(damage.hitPosition);
  attach->ApplyDamageStatus(Controller(), damage.damageValue, damage.damageValuePerSec, material,
                            static_cast<Effect_Type>(type));
}

void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageFlame(Engine::LimbContactReporter& limb,
                                                              const vDamage& damage,
                                                              const Engine::MaterialPtr& material, int type) {
  ApplyStatus(limb, damage, material, type);
}

void ActionRagdollDamageReciver::RagdAnim_OnReciveDamageAcid(Engine::LimbContactReporter& limb,
                                                             const vDamage& damage, const Engine::MaterialPtr& material,
                                                             int type) {
  ApplyStatus(limb, damage, material, type);
}

}  // namespace Orvik::Action::Receiver
