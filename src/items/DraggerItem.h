#pragma once
#include <functional>
#include <vector>

#include "engine/core/TweenSequence.h"
#include "engine/physics/Collider.h"
#include "common/DragAction.h"
#include "common/EquipItem.h"
#include "items/ItemType.h"

namespace Orvik::Action {

// The drag handle of an item, and of the finger anchor the input controller moves. On an item
// it hangs the body on the anchor by a spring joint that starts slack and stiffens, keeps the
// body in its drag plane, aims it, turns its heading on pick-up, tracks whether a doll holds
// it and plays its sounds. All live items are kept in `draggerItems`.
class DraggerItem : public DragAction, public EquipItem {
  ORVIK_COMPONENT(DraggerItem)
 public:
  ItemType itemType = ItemType::None;
  Engine::Ref<Engine::Collider> colliderTouch;
  Engine::Vector3 quaternionCreate{0};
  bool isDraggerItem = true;
  Engine::Quaternion targetRotation{1, 0, 0, 0};
  Engine::Vector3 lookUpPos{0};
  bool isStartLookup = false;
  Engine::Ref<Engine::RigidBody> rigidbodyItem;
  Engine::Ref<Engine::GameObject> stabbingGroup;
  std::vector<Engine::Ref<Engine::Collider>> lstGroupColliderActive;
  Engine::TweenSequence sequenceResetRotate;
  bool isDraggingDoll = false;
  bool use_gravity = true;
  bool freeze_rotate = false;
  float speed_lerp = 3;
  static inline std::vector<DraggerItem*> draggerItems;
  std::vector<Engine::Ref<Engine::Collider>> lstColliderBlock;
  StatusEquipment statusEquipment = StatusEquipment::None;
  Engine::Ref<Engine::GameObject> posHandleEquip;
  Engine::Vector3 eulerHandle{0};

  void Awake() override;
  void Update() override { OnUpdateLookUp(); }
  void OnDestroy() override;

  void OnBeginDrag(const Engine::RaycastHit& hit, const Engine::Vector3& posTouch) override;
  void OnDragging(const Engine::Vector3& posTouch, const Engine::RaycastHit& hit, bool isChangeZ) override;
  void OnEndDrag(const Engine::Vector3& posTouch) override;
  Engine::Vector3 GetLocalAnchor() override;
  void OnStopMove() override;

  // Grip at the hit point: the drag plane through it (or at the nearest doll's depth for a
  // blade anchor) and the finger's world point on that plane.
  void StartDrag(const Engine::RaycastHit& hit, const Engine::Vector3& posTouch);
  // Hangs this item on `objToJoint` at the world point `anchor`.
  void SetupDraggerJoint(Engine::RigidBody* objToJoint, const Engine::Vector3& anchor);
  void AddSpringJoint();
  void FreezeZCoodinate();
  // One drag frame of the item; `posZ` is the finger anchor's target.
  void OnDraggerItem(const Engine::Vector3& posZ);
  void UnFreezeAll();
  void SetOffsetDragZ(float offsetZ) { offsetDragZ = offsetZ; }
  void SetZToNearestDoll(float offset);
  bool ChangeZWhenBeginDrag() const { return itemType == ItemType::Stabbing; }

  void OnStartLookUp(Engine::GameObject* objLookup);
  void OnStartLookUp(const Engine::Vector3& lookPos);
  void ForceLookUp(const Engine::Vector3& lookPos);
  void OnStopLookUp() { isStartLookup = false; }
  void OnUpdateLookUp();
  void SetFreezeOnAim(bool enable);

  // Turns the yaw to an odd multiple of 90 degrees and the roll to 0 over `time` seconds.
  void ResetRotateCreate(float time, std::function<void()> onComplete = {});
  void AddForceUp(const Engine::Vector3& posTouch, bool isChangeRotate);

  void PlaySoundSlash(bool play);
  void PlaySoundActive(bool play);
  void StopAllSound();

  void SetStatusEquipment(bool equip) override;
  void SetColliderBlockEquip(bool equip);
  void SetKinematicWhenEquip(bool equip);
  void SetGroupColliderActive(bool enable);
  Engine::RigidBody* GetRigidbody();
  StatusEquipment GetStatus() const override { return statusEquipment; }
  bool Interacable() const override { return statusEquipment == StatusEquipment::None; }

  // What a doll holding the item asks of it.
  Engine::GameObject* EquipObject() const override { return gameObject(); }
  ItemType GetItemType() const override { return itemType; }
  Engine::GameObject* GetPosHandleEquip() const override { return posHandleEquip.Get(); }
  Engine::Vector3 GetEulerHandle() const override { return eulerHandle; }
  std::optional<float> GetRangeAtk() const override;
  bool HasLauncher() const override;
  float GetHitRange() const override;
  Orvik::Data::Projectiles_Type GetProjectilesType() const override;
  void SetPositionToShoot(const Engine::Vector3& position) override;
  void SetAutoFireWhenEquip(bool isFire) override;

  static DraggerItem* GetNearest(const Engine::Vector3& pos, float maxDistance);
  // The nearest blade or firearm no doll holds.
  static DraggerItem* GetNearestClaim(const Engine::Vector3& pos, float maxDistance);

  static void DeclareFields(auto& f) {
    DragAction::DeclareFields(f);
    using D = DraggerItem;
    f("itemType", &D::itemType)("colliderTouch", &D::colliderTouch)("quaternionCreate", &D::quaternionCreate)(
        "isDraggerItem", &D::isDraggerItem)("targetRotation", &D::targetRotation)("lookUpPos", &D::lookUpPos)(
        "isStartLookup", &D::isStartLookup)("rigidbodyItem", &D::rigidbodyItem)("stabbingGroup", &D::stabbingGroup)(
        "lstGroupColliderActive", &D::lstGroupColliderActive)("isDraggingDoll", &D::isDraggingDoll)(
        "use_gravity", &D::use_gravity)("freeze_rotate", &D::freeze_rotate)("speed_lerp", &D::speed_lerp)(
        "lstColliderBlock", &D::lstColliderBlock)("statusEquipment", &D::statusEquipment)(
        "posHandleEquip", &D::posHandleEquip)("eulerHandle", &D::eulerHandle);
  }

 private:
  void EnsureBodyAndMarker();
  bool IsBlade() const { return itemType == ItemType::Stabbing && colliderTouch; }
  static void SetColliders(const std::vector<Engine::Ref<Engine::Collider>>& list, bool on);
};

}  // namespace Orvik::Action
