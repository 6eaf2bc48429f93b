#include "control/InputController.h"

#include <algorithm>
#include <cmath>

#include "common/GameUtils.h"
#include "common/LayerGame.h"
#include "common/TagGame.h"
#include "control/CameraController.h"
#include "control/GameController.h"
#include "control/SandboxMenu.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "items/ClickItemAction.h"
#include "items/ProjectilesAction.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Controller {

using Engine::RaycastHit;
using Engine::TouchPhase;
using Engine::Vector3;
using Orvik::Action::DraggerDoll;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;
using Orvik::Action::ProjectilesAction;
using Orvik::Utils::LayerGame;

namespace {

// Gesture timing, in game seconds.
constexpr float kDragAfter = 0.4f;       // moving this long makes a drag
constexpr float kHoldEmpty = 0.4f;       // resting this long on nothing makes a hold
constexpr float kHoldHolding = 0.5f;     // ... and while something is held
constexpr float kTapUnder = 0.5f;        // a tap is shorter than this
constexpr float kSecondHoldAfter = 0.3f; // the second finger aims after this
// Finger travel in one frame, in pixels.
constexpr float kTapMovePixels = 3.0f;
constexpr float kBoneDragPixels = 5.0f;
constexpr float kShotDelay = 0.05f;
constexpr float kHeadingResetSeconds = 0.2f;

Engine::Camera* SceneCamera() {
  if (auto* cc = CameraController::Get()) return cc->GetCamera();
  return Engine::Camera::main();
}

// A ray from the camera through the screen point.
bool CastThrough(const Vector3& p, RaycastHit* hit, uint32_t mask = Engine::Physics::DefaultRaycastLayers()) {
  Engine::Camera* cam = SceneCamera();
  if (!cam) return false;
  const Engine::Ray ray = cam->ScreenPointToRay(Engine::Vector2(p));
  return Engine::Physics::Raycast(ray.origin, ray.direction, hit, Engine::Physics::Infinity, mask);
}

// The object a ray hit stands for: the body that owns the collider, else the collider's own.
Engine::GameObject* HitObject(const RaycastHit& hit) {
  if (hit.rigidbody) return hit.rigidbody->gameObject();
  return hit.gameObject;
}

template <typename T>
T* FindOn(Engine::GameObject* o) {
  if (!o) return nullptr;
  if (T* t = o->GetComponent<T>()) return t;
  return o->GetComponentInParent<T>();
}

float Moved(const Vector3& p, const Vector3& last) { return glm::length(Engine::Vector2(p) - Engine::Vector2(last)); }

}  // namespace

Vector3 InputController::HeldItemShift(float x, float screenWidth, float offset) {
  if (!(offset > 0) || !(screenWidth > 0)) return Vector3(0);
  // Across the middle the sideways part turns over linearly (the item keeps moving the finger's
  // way, at half its speed) while the item rises above the finger, so it stays clear of it.
  const float u = std::clamp((x - screenWidth * 0.5f) / (2 * offset), -1.0f, 1.0f);
  return Vector3(-u * offset, (1 - u * u) * offset, 0);
}

void InputController::Start() {
  Engine::Input::SetMultiTouchEnabled(true);
  touchOffset = 0.11f * static_cast<float>(Engine::Screen::width());
}

DraggerItem* InputController::HeldItem() const {
  return held_ == Held::Item ? dynamic_cast<DraggerItem*>(draggerObj.Get()) : nullptr;
}

DraggerDoll* InputController::HeldDoll() const {
  return held_ == Held::Doll ? dynamic_cast<DraggerDoll*>(draggerObj.Get()) : nullptr;
}

void InputController::SetShown(Engine::GameObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

void InputController::SetLineShown(bool shown) {
  if (lineJointDragger) SetShown(lineJointDragger->gameObject(), shown);
}

void InputController::SetLine(const Vector3& a, const Vector3& b) {
  Engine::LineRenderer* line = lineJointDragger.Get();
  if (!line) return;
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(0, a);
  line->SetPosition(1, b);
}

void InputController::ShowAnchorAt(const Vector3& point) {
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (!anchor) return;
  SetShown(anchor->gameObject(), true);
  anchor->transform().SetPosition(point);
  if (Engine::RigidBody* body = anchor->GetRigidbody()) body->SetVelocity(Vector3(0));
}

// ---- every frame

void InputController::DetectTouch() {
  const auto& touches = Engine::Input::touches();
  if (!touches.empty()) {
    HandleFirst(touches[0]);
    lastPosFirst = Vector3(touches[0].position, 0);
  }
  if (touches.size() >= 2) {
    HandleSecond(touches[1]);
    lastPosSecond = Vector3(touches[1].position, 0);
  }
  if (!touches.empty()) return;
  // Every finger is off the screen: whatever is still held is let go.
  lastPosFirst = lastPosSecond = Vector3(0);
  SetLineShown(false);
  if (draggerSpringJoint) SetShown(draggerSpringJoint->gameObject(), false);
  SetShown(muzzleTouch.Get(), false);
  if (held_ != Held::None) {
    if (Orvik::Action::DragAction* held = draggerObj.Get()) {
      held->OnEndDrag(Vector3(0));
      if (DraggerItem* item = HeldItem()) item->StopAllSound();
    }
    // A touch that was cancelled never lifted: the anchor's drag ends here too, or the next
    // grab would keep this drag's plane and start point.
    if (draggerSpringJoint) draggerSpringJoint->OnEndDrag(Vector3(0));
    draggerObj.Reset();
    held_ = Held::None;
  }
  HideDepthSlider();
}

void InputController::HandleFirst(const Engine::Touch& touch) {
  const Vector3 p(touch.position, 0);
  const float dt = Engine::Time::deltaTime();
  switch (touch.phase) {
    case TouchPhase::Began:
      OnBeginDragFirst(p);
      break;
    case TouchPhase::Moved:
      if (touchModeFirst != TouchMode::Hold_Mode) {
        timeCountModeFirst += dt;
        if (timeCountModeFirst > kDragAfter) touchModeFirst = TouchMode::Drag_Mode;
      }
      OnDraggingFirst(p);
      break;
    case TouchPhase::Stationary: {
      timeCountModeFirst += dt;
      const float holdAfter = held_ != Held::None ? kHoldHolding : kHoldEmpty;
      if (timeCountModeFirst > holdAfter && touchModeFirst != TouchMode::Drag_Mode) touchModeFirst = TouchMode::Hold_Mode;
      OnDraggingFirst(p);
      break;
    }
    case TouchPhase::Ended: {
      const float now = static_cast<float>(Engine::Time::time());
      // A quick second touch is a tap whatever it did in between.
      if (now - lastTapTimeFirst < doubleTapThreshold) touchModeFirst = TouchMode::Click;
      OnEndDragFirst(p);
      lastTapTimeFirst = now;
      break;
    }
    case TouchPhase::Canceled:
      break;
  }
}

void InputController::HandleSecond(const Engine::Touch& touch) {
  const Vector3 p(touch.position, 0);
  switch (touch.phase) {
    case TouchPhase::Began:
      OnBeginDragSecond(p);
      touchModeSecond = TouchMode::Click;
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      timeCountModeSecond += Engine::Time::deltaTime();
      if (timeCountModeSecond > kSecondHoldAfter) {
        timeCountModeSecond = 0;
        if (touchModeSecond == TouchMode::Click) touchModeSecond = TouchMode::Hold_Mode;
      }
      if (touchModeSecond == TouchMode::Hold_Mode) {
        if (held_ == Held::Item) OnHoldingSecond(p);
      } else {
        OnDraggingSecond(p);
      }
      break;
    case TouchPhase::Ended:
      OnEndDragSecond(p);
      break;
    case TouchPhase::Canceled:
      break;
  }
}

// ---- first finger

void InputController::OnBeginDragFirst(const Vector3& p) {
  isDraggingFirst = true;
  touchModeFirst = TouchMode::Click;
  // While a rope is being tied the finger only marks where: a grab would take the selection.
  if (GameController* gc = GameController::Get(); gc && gc->IsPlacingRope()) return;
  RaycastHit hit;
  if (!CastThrough(p, &hit)) return;
  Engine::GameObject* target = HitObject(hit);
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (!target || !anchor) return;
  if (target->layer() == LayerGame::Ragdoll_path) {
    DraggerDoll* bone = FindOn<DraggerDoll>(target);
    if (!bone) return;
    draggerObj = bone;
    held_ = Held::Doll;
    grabBody_ = hit.rigidbody;
    grabLocal_ = hit.rigidbody ? hit.rigidbody->transform().InverseTransformPoint(hit.point) : Vector3(0);
    grabTouch_ = p;
    ShowAnchorAt(hit.point);
    anchor->offsetDragZ = 0;
    anchor->isDraggingDoll = true;
    anchor->OnBeginDrag(hit, p);
    bone->SetupDraggerJoint(anchor->gameObject(), hit.point);
    SetLine(bone->GetLocalAnchor(), bone->GetLocalAnchor());
  } else if (target->tag() == Orvik::Utils::TagGame::Item) {
    DraggerItem* item = FindOn<DraggerItem>(target);
    if (!item || !item->Interacable()) return;
    draggerObj = item;
    held_ = Held::Item;
    ShowAnchorAt(hit.point);
    anchor->isDraggingDoll = false;
    anchor->offsetDragZ = item->offsetDragZ;
    anchor->OnBeginDrag(hit, p);
    item->SetupDraggerJoint(anchor->GetRigidbody(), hit.point);
    SetLine(anchor->GetLocalAnchor(), item->GetLocalAnchor());
    item->ResetRotateCreate(kHeadingResetSeconds);
    item->PlaySoundActive(true);
    if (item->gameObject()->GetComponentInChildren<ProjectilesAction>(true)) {
      if (auto* menu = SandboxMenu::Get()) menu->ShowToolTipFire(true);
    }
    if (!item->ChangeZWhenBeginDrag()) return;
  } else {
    return;
  }
  ShowDepthSlider();
}

void InputController::OnDraggingFirst(const Vector3& p) {
  RaycastHit hit;
  CastThrough(p, &hit);
  if (held_ == Held::None && hit.gameObject) {
    if (GameController* gc = GameController::Get()) {
      if (hit.gameObject->layer() == LayerGame::Floor) gc->OnHoldNoneDragger(hit.point, true);
      else if (hit.gameObject->layer() == LayerGame::Wall_Ceil) gc->OnHoldNoneDragger(hit.point, false);
    }
  }
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (!isDraggingFirst || !draggerObj || !anchor) {
    SetLineShown(false);
    return;
  }
  if (DraggerDoll* bone = HeldDoll()) {
    if (!bone->wasDragging) {
      // A bone is only pulled once the finger really moves: a resting finger keeps the doll
      // still. Measured from where the finger took the bone, so a slow drag starts too.
      if (Moved(p, grabTouch_) <= kBoneDragPixels) return;
      // The joint holds the bone at arm's length from the anchor, so after a pause the finger
      // often points past the doll, at the wall or at something else; the bone is then taken
      // where the finger gripped it. Otherwise the doll would not go limp and be dragged
      // standing, or the guide line would end on whatever lies behind it.
      RaycastHit start = hit;
      if (grabBody_ && start.rigidbody != grabBody_.Get()) {
        start.rigidbody = grabBody_.Get();
        start.gameObject = start.rigidbody->gameObject();
        start.collider = nullptr;
        start.point = start.rigidbody->transform().TransformPoint(grabLocal_);
      }
      bone->OnBeginDrag(start, p);
    }
    anchor->OnDragging(p, hit, false);
    SetLine(anchor->draggingMousePos, bone->GetLocalAnchor());
    bone->velocityDrag = anchor->velocityDrag;
  } else if (DraggerItem* item = HeldItem()) {
    // The item is drawn toward the screen's middle so the finger does not cover it.
    const Vector3 shifted = p + HeldItemShift(p.x, static_cast<float>(Engine::Screen::width()), touchOffset);
    anchor->OnDragging(shifted, hit, false);
    SetLine(anchor->draggingMousePos, item->GetLocalAnchor());
    item->OnDraggerItem(anchor->draggingMousePos);
    item->velocityDrag = anchor->velocityDrag;
    item->PlaySoundSlash(true);
  } else {
    return;
  }
  SetLineShown(true);
}

void InputController::OnEndDragFirst(const Vector3& p) {
  isDraggingFirst = false;
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (held_ != Held::None) {
    if (Orvik::Action::DragAction* held = draggerObj.Get()) held->OnEndDrag(p);
    if (anchor) anchor->OnEndDrag(p);
    if (DraggerItem* item = HeldItem()) {
      if (auto* gun = item->gameObject()->GetComponentInChildren<ProjectilesAction>(true)) gun->IsAutoFire = false;
      item->UnFreezeAll();
      item->StopAllSound();
    }
    SetLineShown(false);
  }

  const bool tap = timeCountModeFirst >= 0 && timeCountModeFirst < kTapUnder && Moved(p, lastPosFirst) <= kTapMovePixels &&
                   touchModeFirst == TouchMode::Click && !IsClickUI();
  if (tap) {
    GameController* gc = GameController::Get();
    SandboxMenu* menu = SandboxMenu::Get();
    if (gc && gc->IsPlacingRope() && !(menu && menu->IsDeleteItem())) {
      // A rope is tied to whatever the tap meets, a doll or an item as well as the room.
      RaycastHit hit;
      if (CastThrough(p, &hit)) gc->OnClickNoneDragger(hit.point, p);
    } else if (DraggerItem* item = HeldItem()) {
      if (menu && menu->IsDeleteItem()) {
        // Through the controller, so the item also leaves its list of created objects.
        if (gc)
          gc->RemoveObject(item->gameObject());
        else
          Engine::World::Destroy(item->gameObject());
        menu->DeselectDeleteItem();
      } else if (gc && (item->itemType == ItemType::Stabbing || item->itemType == ItemType::Firearm)) {
        gc->OnDoubleClickObj(item);
      } else if (item->itemType == ItemType::Explosive) {
        // A drone drops a bomb, a detonator sets its charge off.
        if (auto* click = item->GetComponent<Orvik::Action::ClickItemAction>()) click->HandleSingleClick(0);
      }
    } else if (DraggerDoll* bone = HeldDoll()) {
      RagdollController* doll = bone->GetRagdoll();
      // Delete mode removes items only: a doll leaves through clear all, so a mistaken tap in
      // delete mode never costs the player a doll.
      if (gc && doll && !doll->is_dead) gc->OnDoubleClickObj(bone);
    } else if (held_ == Held::None) {
      RaycastHit hit;
      if (gc && CastThrough(p, &hit)) gc->OnClickNoneDragger(hit.point, p);
    }
  }

  draggerObj.Reset();
  held_ = Held::None;
  touchModeFirst = TouchMode::None;
  timeCountModeFirst = 0;
  if (anchor) SetShown(anchor->gameObject(), false);
  if (GameController* gc = GameController::Get()) gc->OnReleaseInput();
  HideDepthSlider();
}

// ---- second finger

void InputController::OnBeginDragSecond(const Vector3& p) {
  isDraggingSecond = true;
  RaycastHit hit;
  if (!CastThrough(p, &hit)) return;
  Engine::GameObject* target = HitObject(hit);
  if (!target || target->layer() != LayerGame::Ragdoll_path) return;
  if (DraggerItem* item = HeldItem()) {
    item->OnStartLookUp(target);
    if (Engine::RigidBody* body = item->GetRigidbody()) body->SetVelocity(Vector3(0));
  }
}

void InputController::OnDraggingSecond(const Vector3& p) {
  DraggerDoll* bone = HeldDoll();
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (!isDraggingSecond || !bone || !anchor) return;
  Engine::Camera* cam = SceneCamera();
  const float nearest = (cam ? cam->transform().position().z : 0.0f) + max_Z;
  const float dy = p.y - lastPosSecond.y;
  for (Orvik::Action::DragAction* d : {static_cast<Orvik::Action::DragAction*>(anchor),
                                       static_cast<Orvik::Action::DragAction*>(bone)}) {
    d->OnChangeZCoordinate(dy);
    if (d->dragStartPos.z < nearest) d->dragStartPos.z = nearest;
  }
  if (auto* menu = SandboxMenu::Get()) menu->OnChangeDepthWithTouch(anchor->dragStartPos.z);
}

void InputController::OnHoldingSecond(const Vector3& p) {
  Vector3 aim = p;
  if (held_ == Held::Item) {
    aim -= HeldItemShift(lastPosFirst.x, static_cast<float>(Engine::Screen::width()), touchOffset);
  }
  RaycastHit hit;
  if (!CastThrough(aim, &hit, layerMaskRayHit)) return;
  DraggerItem* item = HeldItem();
  if (!item) return;
  Vector3 a = hit.point;
  item->SetFreezeOnAim(true);
  if (item->itemType == ItemType::Stabbing) {
    // A blade cuts in its own plane: aim at the point of the sight line at the blade's depth.
    Engine::Camera* cam = SceneCamera();
    const Vector3 camPos = cam ? cam->transform().position() : Vector3(0);
    a = Orvik::Utils::GameUtils::GetPositionOnLine(camPos, a, item->transform().position().z);
  }
  item->OnStartLookUp(a);
  if (Engine::GameObject* marker = muzzleTouch.Get()) {
    SetShown(marker, true);
    marker->transform().SetPosition(a);
  }
  if (auto* gun = item->gameObject()->GetComponentInChildren<ProjectilesAction>(true)) {
    gun->SetPositionToShoot(a);
    gun->IsAutoFire = true;
  }
}

void InputController::OnEndDragSecond(const Vector3& p) {
  const TouchMode mode = touchModeSecond;
  isDraggingSecond = false;
  timeCountModeSecond = 0;
  DraggerItem* item = HeldItem();
  ProjectilesAction* gun = item ? item->gameObject()->GetComponentInChildren<ProjectilesAction>(true) : nullptr;
  if (mode == TouchMode::Click) {
    RaycastHit hit;
    if (CastThrough(p, &hit) && gun) {
      gun->IsAutoFire = false;
      item->ForceLookUp(hit.point);
      Engine::Ref<DraggerItem> aimed(item);
      gun->ShootOnce(kShotDelay, [aimed] {
        if (DraggerItem* i = aimed.Get()) i->OnStopLookUp();
      });
    }
  } else if (item) {
    if (gun) gun->IsAutoFire = false;
    item->OnStopLookUp();
    item->SetFreezeOnAim(false);
    item->ResetRotateCreate(kHeadingResetSeconds);
    SetShown(muzzleTouch.Get(), false);
  }
  touchModeSecond = TouchMode::None;
}

// ---- depth slider, external drop, interface

void InputController::ShowDepthSlider() {
  SandboxMenu* menu = SandboxMenu::Get();
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (!menu || !anchor) return;
  menu->ShowSliderChangeDepth(true);
  sliderShown_ = true;
  menu->OnChangeDepthWithTouch(anchor->dragStartPos.z);
  // The menu outlives the scene; the callback must not outlive this controller.
  menu->SetActionChangeDepth([self = Engine::Ref<InputController>(this)](float z) {
    if (InputController* input = self.Get()) input->OnSliderChangeDepth(z);
  });
}

void InputController::HideDepthSlider() {
  // Only what this controller showed: the item list shows the same slider for its own drags.
  if (!sliderShown_) return;
  sliderShown_ = false;
  if (auto* menu = SandboxMenu::Get()) menu->ShowSliderChangeDepth(false);
}

void InputController::OnSliderChangeDepth(float z) {
  if (held_ == Held::None || !draggerObj) return;
  if (DraggerItem* anchor = draggerSpringJoint.Get()) anchor->OnChangeZSlider(z);
}

void InputController::OnDeactiveJoint() {
  isDraggingFirst = false;
  lastPosFirst = lastPosSecond = Vector3(0);
  SetShown(muzzleTouch.Get(), false);
  DraggerItem* anchor = draggerSpringJoint.Get();
  if (anchor) anchor->OnEndDrag(Vector3(0));
  if (held_ != Held::None) {
    if (Orvik::Action::DragAction* held = draggerObj.Get()) held->OnEndDrag(Vector3(0));
    if (DraggerItem* item = HeldItem()) {
      item->UnFreezeAll();
      item->StopAllSound();
    }
    draggerObj.Reset();
    held_ = Held::None;
  }
  SetLineShown(false);
  if (anchor) SetShown(anchor->gameObject(), false);
}

bool InputController::IsClickUI() const {
  if (is_click_ui) return true;
  const SandboxMenu* menu = SandboxMenu::Get();
  return menu && menu->IsAnyPopupOpen();
}

ORVIK_REGISTER_COMPONENT(InputController)

}  // namespace Orvik::Controller
