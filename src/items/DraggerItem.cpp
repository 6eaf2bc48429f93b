/*
 * Drags items, aims and straightens them, and switches them between loose and held by a doll.
 * Dragging has two routes: StartDrag and OnDragging steer a body over a plane of fixed depth,
 * while SetupDraggerJoint hangs the item on another body by a spring that OnDraggerItem tightens
 * frame by frame. OnEndDrag closes both, undoing the drag's constraints and destroying the joint.
 * Live items register themselves in a shared list, which the nearest-item searches walk.
 */
#include "items/DraggerItem.h"

#include <cmath>
#include <memory>
#include <string>

#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/SandboxScene.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "items/ProjectilesAction.h"
#include "items/StabbingAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

using Engine::RigidbodyConstraints;
using Engine::Vector3;

namespace {

// Normalised linear interpolation along the shorter way round.
Engine::Quaternion Nlerp(const Engine::Quaternion& a, Engine::Quaternion b, float t) {
  // A quaternion and its negative are the same rotation. Flipping one when the dot product is
  // negative keeps the blend on the short arc and away from zero length, which could not be
  // normalised.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

constexpr float kSoundVolume = 0.7f;
// A drag this fast (m/s) is a swing.
constexpr float kSlashSpeed = 8.0f;

}  // namespace

void DraggerItem::Awake() {
  transform().SetEulerAngles(quaternionCreate);
  EnsureBodyAndMarker();
  if (stabbingGroup) stabbingGroup->SetActive(false);
  SetGroupColliderActive(false);
  draggerItems.push_back(this);
  // The hook lets code that knows only EquipItem search the registry. The lambda captures nothing,
  // so setting it again from another item's Awake changes nothing.
  EquipItem::nearestClaim = [](const Vector3& pos, float maxDistance) -> EquipItem* {
    return GetNearestClaim(pos, maxDistance);
  };
}

void DraggerItem::OnDestroy() {
  sequenceResetRotate.Kill();
  // The registry holds raw pointers that the searches follow without a null check, so an item must
  // leave it before it dies.
  std::erase(draggerItems, this);
}

// Can be called repeatedly: it fills in only what is missing. The marker child starts at the
// item's origin and is moved to the grip by SetupDraggerJoint.
void DraggerItem::EnsureBodyAndMarker() {
  if (!rigidbodyItem) rigidbodyItem = gameObject()->GetComponent<Engine::RigidBody>();
  if (!objAnchor) {
    Engine::GameObject* marker = Engine::GameObject::Create("anchor_joint", gameObject());
    marker->transform().SetLocalPosition(Vector3(0));
    objAnchor = marker;
  }
}

Engine::RigidBody* DraggerItem::GetRigidbody() {
  if (!rigidbodyItem) rigidbodyItem = gameObject()->GetComponent<Engine::RigidBody>();
  return rigidbodyItem.Get();
}

// ---- drag on the finger anchor

void DraggerItem::OnBeginDrag(const Engine::RaycastHit& hit, const Vector3& posTouch) {
  Orvik::Utils::SandboxScene::ClearSelection();
  // A second begin during a drag is ignored, so the grip and the finger's start point stay as they
  // were.
  if (!wasDragging) StartDrag(hit, posTouch);
}

void DraggerItem::StartDrag(const Engine::RaycastHit& hit, const Vector3& posTouch) {
  EnsureBodyAndMarker();
  wasDragging = true;
  // The hit point goes in first because SetZToNearestDoll replaces only z, and leaves even that
  // alone when it finds no doll.
  dragStartPos = hit.point;
  if (itemType == ItemType::Stabbing) SetZToNearestDoll(offsetDragZ);
  Engine::Camera* cam = Orvik::Utils::SandboxScene::Camera();
  const Vector3 camPos = cam ? cam->transform().position() : Vector3(0);
  dragStartPos = Orvik::Utils::GameUtils::GetPositionOnLine(camPos, hit.point, dragStartPos.z);
  if (cam) {
    // The finger is projected at the grip's own depth, so finger and grip lie at the same distance
    // from the camera and their offsets can be compared.
    const float depth = cam->WorldToScreenPoint(dragStartPos).z;
    dragStartScreenWPos = cam->ScreenToWorldPoint(posTouch.x, posTouch.y, depth);
  } else {
    dragStartScreenWPos = dragStartPos;
  }
  if (Engine::Transform* hitBody = hit.rigidbody ? &hit.rigidbody->transform() : hit.transform()) {
    // The grip is also kept in the hit body's local space, where it stays valid as that body moves
    // and turns.
    limbLocalHitPos = hitBody->InverseTransformPoint(dragStartPos);
  }
  draggingMousePos = dragStartScreenWPos;
}

void DraggerItem::OnDragging(const Vector3& posTouch, const Engine::RaycastHit&, bool) {
  if (!wasDragging) return;
  Engine::Camera* cam = Orvik::Utils::SandboxScene::Camera();
  if (!cam) return;
  const Vector3 f = cam->ScreenToWorldPoint(posTouch.x, posTouch.y, cam->WorldToScreenPoint(dragStartPos).z);
  // The body follows the finger's movement since the grip, not the finger itself, so it does not
  // jump at the start. With the grip at x = 2 and the finger going from 2.5 to 4, the target is x
  // = 3.5. Depth stays at the grip's z.
  const Vector3 target(dragStartPos.x + f.x - dragStartScreenWPos.x, dragStartPos.y + f.y - dragStartScreenWPos.y,
                       dragStartPos.z);
  DragRigidbodyTo(target, GetRigidbody(), powerDragItem);
  draggingMousePos = target;
}

// ---- the item on its joint

void DraggerItem::SetupDraggerJoint(Engine::RigidBody* objToJoint, const Vector3& anchor) {
  // An item already queued for destruction must not be given a new joint.
  if (!gameObject() || gameObject()->isPendingDestroy()) return;
  EnsureBodyAndMarker();
  FreezeZCoodinate();
  AddSpringJoint();
  if (Engine::SpringJoint* joint = springJointObj.Get()) {
    // The joint takes its anchor in the item's local space, while the caller gives a world point.
    joint->SetAnchor(transform().InverseTransformPoint(anchor));
    joint->SetConnectedBody(objToJoint);
  }
  if (objAnchor) objAnchor->transform().SetPosition(anchor);
  // On the joint a blade trades its touch collider for its stabbing group and group colliders;
  // OnEndDrag trades them back.
  if (IsBlade()) {
    colliderTouch->SetEnabled(false);
    if (stabbingGroup) stabbingGroup->SetActive(true);
    SetGroupColliderActive(true);
  }
}

void DraggerItem::AddSpringJoint() {
  Engine::SpringJoint* joint = springJointObj.Get();
  // A joint already on the object is reused, so repeated calls do not stack joints. Its settings
  // below are reset either way, which makes the pull start slack again.
  if (!joint) joint = gameObject()->GetComponent<Engine::SpringJoint>();
  if (!joint) joint = gameObject()->AddComponent<Engine::SpringJoint>();
  springJointObj = joint;
  // With auto-configuration off the zero set below stands, so the item is drawn to the connected
  // body's origin.
  joint->SetAutoConfigureConnectedAnchor(false);
  joint->SetConnectedAnchor(Vector3(0));
  // The joint starts slack and OnDraggerItem stiffens it; a spring-less joint must therefore
  // pull nothing rather than act as a rope.
  joint->limitWithoutSpring = false;
  joint->spring = 0;
  joint->damper = 0;
  joint->minDistance = 0.05f;
  joint->maxDistance = 0.5f;
  joint->SetMassScale(4);
  joint->SetConnectedMassScale(0.01f);
  joint->SetEnableCollision(false);
}

void DraggerItem::FreezeZCoodinate() {
  Engine::RigidBody* body = GetRigidbody();
  if (!body) return;
  // SetConstraints replaces the whole mask. With freeze_rotate the three rotations are locked and
  // position is free; otherwise z is locked and the item may turn only about x.
  if (freeze_rotate) {
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
  } else {
    body->SetConstraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationY |
                         RigidbodyConstraints::FreezeRotationZ);
  }
}

void DraggerItem::OnDraggerItem(const Vector3& posZ) {
  EnsureBodyAndMarker();
  wasDragging = true;
  FreezeZCoodinate();
  // The share of the remaining gap closed this frame. At 0.02 s and speed_lerp 3 it is 0.06, so
  // the spring goes 0, 120, 232.8 on its way to 2000. The clamp makes a very long frame land on
  // the target instead of overshooting.
  const float a = Engine::Clamp01(Engine::Time::deltaTime() * speed_lerp);
  Vector3 p = transform().position();
  p.z += (posZ.z - p.z) * a;
  // Depth is set through the transform, since the body's own z may be frozen by the constraints.
  transform().SetPosition(p);
  maxDistance = 0.5f;
  if (Engine::SpringJoint* joint = springJointObj.Get()) {
    // An item without gravity is drawn right up to the anchor; one with gravity keeps half a unit
    // of slack.
    if (Engine::RigidBody* body = GetRigidbody(); body && !body->useGravity()) maxDistance = 0;
    joint->spring += (2000.0f - joint->spring) * a;
    joint->damper += (200.0f - joint->damper) * a;
    joint->maxDistance += (maxDistance - joint->maxDistance) * a;
  }
}

void DraggerItem::OnEndDrag(const Vector3&) {
  isStartLookup = false;
  wasDragging = false;
  // The finger anchor is a DraggerItem too; with isDraggerItem off, its body and colliders are
  // left alone.
  if (isDraggerItem) {
    if (Engine::RigidBody* body = GetRigidbody()) {
      body->SetConstraints(RigidbodyConstraints::None);
      // Gravity returns to the item's own setting, because SetFreezeOnAim may have switched it off
      // during the drag.
      body->SetUseGravity(use_gravity);
    }
    if (IsBlade()) {
      colliderTouch->SetEnabled(true);
      if (stabbingGroup) stabbingGroup->SetActive(false);
      SetGroupColliderActive(false);
    }
  }
  if (Engine::SpringJoint* joint = springJointObj.Get()) Engine::World::Destroy(joint);
  // Dropping the reference makes OnDraggerItem skip the spring step until a new joint is set up.
  springJointObj.Reset();
}

void DraggerItem::UnFreezeAll() {
  Engine::RigidBody* body = GetRigidbody();
  if (!body) return;
  body->SetConstraints(freeze_rotate ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::None);
}

void DraggerItem::OnStopMove() {
  if (Engine::RigidBody* body = GetRigidbody()) body->SetVelocity(Vector3(0));
}

// The result is the marker's world position, which travels with the item, or zero while there is
// no marker.
Vector3 DraggerItem::GetLocalAnchor() { return objAnchor ? objAnchor->transform().position() : Vector3(0); }

// ---- depth

void DraggerItem::SetZToNearestDoll(float offset) {
  // While a doll is being dragged, the drag plane keeps the depth it has.
  if (isDraggingDoll) return;
  auto* doll = Orvik::Controller::RagdollController::GetNearest(transform().position(), true);
  if (!doll) return;
  auto* posture = doll->GetActionDragDoll();
  if (posture && posture->rtBalancePoint) dragStartPos.z = posture->rtBalancePoint->transform().position().z + offset;
}

// ---- aiming

void DraggerItem::OnStartLookUp(Engine::GameObject* objLookup) {
  if (!objLookup) return;
  // The position is copied once. To follow a moving target, the caller must call this again.
  lookUpPos = objLookup->transform().position();
  isStartLookup = true;
}

void DraggerItem::OnStartLookUp(const Vector3& lookPos) {
  lookUpPos = lookPos;
  isStartLookup = true;
}

// Turns to the point at once rather than over frames, and leaves aiming on so that Update keeps
// holding the direction. Roll is dropped in both places.
void DraggerItem::ForceLookUp(const Vector3& lookPos) {
  isStartLookup = true;
  lookUpPos = lookPos;
  targetRotation = Engine::LookRotation(lookPos - transform().position(), transform().up());
  const Vector3 e = Engine::EulerAngles(targetRotation);
  transform().SetEulerAngles(Vector3(e.x, e.y, 0));
}

void DraggerItem::OnUpdateLookUp() {
  if (!isStartLookup) return;
  targetRotation = Engine::LookRotation(lookUpPos - transform().position(), transform().up());
  // The factor reaches 1 for frames of 0.01 s or longer, so at 60 frames a second the item snaps
  // to its aim; a 0.002 s frame would close a fifth of the angle.
  const float t = std::min(1.0f, Engine::Time::deltaTime() * 100.0f);
  const Vector3 e = Engine::EulerAngles(Nlerp(transform().rotation(), targetRotation, t));
  transform().SetEulerAngles(Vector3(e.x, e.y, 0));
}

void DraggerItem::SetFreezeOnAim(bool enable) {
  Engine::RigidBody* body = GetRigidbody();
  if (!body) return;
  // An item set to have no gravity is left out here, so the end of aiming does not give it any.
  if (use_gravity) body->SetUseGravity(!enable);
  if (enable) {
    body->SetConstraints(body->constraints() | RigidbodyConstraints::FreezeRotation);
  } else {
    body->SetConstraints(body->constraints() & ~RigidbodyConstraints::FreezeRotation);
    // Puts back the drag constraints, which also lock rotation again for a freeze_rotate item.
    FreezeZCoodinate();
  }
}

// ---- heading

void DraggerItem::ResetRotateCreate(float time, std::function<void()> onComplete) {
  // Explosives keep their heading, and onComplete is not called for them.
  if (itemType == ItemType::Explosive) return;
  const Vector3 start = transform().eulerAngles();
  // Halves round to even, so a yaw of exactly 45 turns to 90, not 180.
  const float q = std::nearbyint(start.y / 90.0f);
  // fmod keeps the sign of its first argument, hence fabs for negative yaws. A yaw of 100 gives q
  // = 1, odd, so 90; a yaw of 200 gives q = 2, even, so 270.
  const bool odd = std::fmod(std::fabs(q), 2.0f) == 1.0f;
  auto target = std::make_shared<float>(odd ? 90.0f * q : 90.0f * q + 90.0f);
  // Only one turn may run at a time, or two would write the same rotation.
  sequenceResetRotate.Kill();
  Engine::Ref<DraggerItem> self(this);
  auto turn = Engine::Tween::Float(0, 1, time, [self, target](float v) {
    DraggerItem* item = self.Get();
    if (!item) return;
    v = Engine::Clamp01(v);
    // The angles are read afresh at each step, so v applies to what is left of the turn. From 0
    // towards 90, v = 0.5 gives 45 and then v = 0.75 gives 78.75; v = 1 lands on the target.
    const Vector3 e = item->transform().eulerAngles();
    item->transform().SetEulerAngles(Vector3(e.x, e.y + v * (*target - e.y), e.z + v * (0 - e.z)));
  });
  turn.OnComplete([self, target] {
    // The yaw actually reached becomes the target, so the callback after the short pause restores
    // it even if physics moved the item in between.
    if (DraggerItem* item = self.Get()) *target = item->transform().eulerAngles().y;
  });
  sequenceResetRotate = Engine::TweenSequence::Create();
  sequenceResetRotate.Append(turn).AppendInterval(0.02f).AppendCallback([self, target, onComplete] {
    DraggerItem* item = self.Get();
    if (!item) return;
    // Leftover spin would carry the item off its new heading.
    if (Engine::RigidBody* body = item->GetRigidbody()) body->SetAngularVelocity(Vector3(0));
    const Vector3 e = item->transform().eulerAngles();
    item->transform().SetEulerAngles(Vector3(e.x, *target, 0));
    if (onComplete) onComplete();
  });
  sequenceResetRotate.SetLink(this);
}

void DraggerItem::AddForceUp(const Vector3& posTouch, bool isChangeRotate) {
  // A running turn would overwrite the rotation the push gives, and drag constraints would hold
  // the body back, so both go first.
  sequenceResetRotate.Kill();
  UnFreezeAll();
  Engine::RigidBody* body = GetRigidbody();
  if (!body) return;
  // Acceleration mode ignores mass, so light and heavy items rise alike. A gravity of -10 on y
  // gives +500. Pushing at the touch point rather than the centre also makes the item tip.
  body->AddForceAtPosition(-50.0f * Engine::Physics::gravity(), posTouch, Engine::ForceMode::Acceleration);
  if (isChangeRotate) {
    body->AddTorque(Vector3(2 * Engine::Random::Range(-1.0f, 1.0f), 2 * Engine::Random::Range(-1.0f, 1.0f),
                            2 * Engine::Random::Range(-1.0f, 1.0f)),
                    Engine::ForceMode::Impulse);
  }
}

// ---- sounds

void DraggerItem::PlaySoundActive(bool play) {
  if (!clipActive) return;
  auto* audio = Orvik::GameAudio::Get();
  if (!audio) return;
  // The channel is built from the object's name, so play and stop meet only while the name is
  // unchanged: "Saw" uses "Saw_active".
  const std::string channel = gameObject()->name() + "_active";
  if (play) {
    audio->PlaySFX(channel, clipActive, kSoundVolume, true, !play_once_clip_active);
  } else {
    audio->StopSoundFX(channel);
  }
}

void DraggerItem::PlaySoundSlash(bool play) {
  if (!clipSlash) return;
  auto* audio = Orvik::GameAudio::Get();
  if (!audio) return;
  const std::string channel = gameObject()->name() + "_slash";
  // Stopping works at any speed, while starting needs a real swing: a drag velocity of (3, 4, 0)
  // has length 5 and is silent, (6, 8, 0) has length 10 and sounds.
  if (!play) {
    audio->StopSoundFX(channel);
  } else if (glm::length(velocityDrag) > kSlashSpeed) {
    audio->PlaySFX(channel, clipSlash, kSoundVolume, true, false);
  }
}

void DraggerItem::StopAllSound() {
  PlaySoundActive(false);
  PlaySoundSlash(false);
}

// ---- held by a doll

void DraggerItem::SetColliders(const std::vector<Engine::Ref<Engine::Collider>>& list, bool on) {
  // Empty references in the list are skipped.
  for (const auto& c : list)
    if (c) c->SetEnabled(on);
}

void DraggerItem::SetStatusEquipment(bool equip) {
  statusEquipment = equip ? StatusEquipment::Equiped : StatusEquipment::None;
  // The two collider lists work in opposite ways: the blocking ones are off while the item is
  // held, the group ones on.
  SetColliderBlockEquip(equip);
  SetKinematicWhenEquip(equip);
  SetGroupColliderActive(equip);
  if (IsBlade()) {
    if (stabbingGroup) stabbingGroup->SetActive(equip);
    SetGroupColliderActive(equip);
  }
  // Only taking a firearm off needs word to the gun; equipping sends it nothing from here.
  if (itemType == ItemType::Firearm && !equip) {
    if (auto* gun = gameObject()->GetComponentInChildren<ProjectilesAction>(true)) gun->SetTakeOffEquip();
  }
}

void DraggerItem::SetColliderBlockEquip(bool equip) { SetColliders(lstColliderBlock, !equip); }

void DraggerItem::SetKinematicWhenEquip(bool equip) {
  Engine::RigidBody* body = GetRigidbody();
  if (!body) return;
  // A held item rides the doll's hand; a dropped one must fall and take the finger again.
  body->SetKinematic(equip);
  body->SetUseGravity(!equip);
}

void DraggerItem::SetGroupColliderActive(bool enable) { SetColliders(lstGroupColliderActive, enable); }

// ---- registry

DraggerItem* DraggerItem::GetNearest(const Vector3& pos, float maxDistance) {
  DraggerItem* best = nullptr;
  // This also caps the search: nothing 999 or more away is found, however large maxDistance is.
  float bestDistance = 999;
  for (DraggerItem* item : draggerItems) {
    const float d = glm::distance(pos, item->transform().position());
    // An item exactly at maxDistance counts, and on a tie the one registered first stays. With a
    // limit of 5 and items at 4 and 7, the one at 4 wins; with none in reach the result is null.
    if (d < bestDistance && d <= maxDistance) {
      best = item;
      bestDistance = d;
    }
  }
  return best;
}

DraggerItem* DraggerItem::GetNearestClaim(const Vector3& pos, float maxDistance) {
  DraggerItem* best = nullptr;
  float bestDistance = 999;
  for (DraggerItem* item : draggerItems) {
    // Type and holder are checked before distance, so a nearer item that is held or of another
    // type cannot hide a free one.
    if (item->itemType != ItemType::Stabbing && item->itemType != ItemType::Firearm) continue;
    if (item->statusEquipment != StatusEquipment::None) continue;
    const float d = glm::distance(pos, item->transform().position());
    if (d < bestDistance && d <= maxDistance) {
      best = item;
      bestDistance = d;
    }
  }
  return best;
}

// ---- what a doll holding the item asks of it

namespace {

// The gun is looked up on each call and not stored, so callers must be ready for null.
ProjectilesAction* Launcher(const DraggerItem& item) {
  return item.gameObject()->GetComponentInChildren<ProjectilesAction>(true);
}

}  // namespace

std::optional<float> DraggerItem::GetRangeAtk() const {
  const StabbingAction* blade = gameObject()->GetComponentInChildren<StabbingAction>(true);
  // No value means there is no blade, which is different from a blade with range 0.
  return blade ? std::optional<float>(blade->range_atk) : std::nullopt;
}

bool DraggerItem::HasLauncher() const { return Launcher(*this) != nullptr; }

float DraggerItem::GetHitRange() const {
  const ProjectilesAction* gun = Launcher(*this);
  // 0 may also be a gun's own range; HasLauncher tells the two cases apart.
  return gun ? gun->hit_range : 0;
}

Orvik::Data::Projectiles_Type DraggerItem::GetProjectilesType() const {
  const ProjectilesAction* gun = Launcher(*this);
  return gun ? gun->projectiles_Type : Orvik::Data::Projectiles_Type::None;
}

void DraggerItem::SetPositionToShoot(const Vector3& position) {
  // Without a gun the call does nothing, so a doll can send it whatever it holds.
  if (ProjectilesAction* gun = Launcher(*this)) gun->SetPositionToShoot(position);
}

void DraggerItem::SetAutoFireWhenEquip(bool isFire) {
  if (ProjectilesAction* gun = Launcher(*this)) gun->SetAutoFireWhenEquip(isFire);
}

ORVIK_REGISTER_COMPONENT(DraggerItem)

}  // namespace Orvik::Action
