#pragma once
#include "common/DragAction.h"
#include "common/EquipItem.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collider.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

enum class Equip_Status : int32_t { None = 0, Can_Claim = 1, Equiped = 2, Find_Equip = 3 };

// The doll's hand: a grab zone that, while the doll looks for an item, takes the first blade or
// firearm that enters it, and the hand point that then carries the item, pointed at a target
// while the doll aims.
class RagdollEquipment : public Engine::Component {
  ORVIK_COMPONENT(RagdollEquipment)
 public:
  Equip_Status equip_Status = Equip_Status::None;
  Engine::Ref<Engine::Collider> colliderTrigger;
  Engine::Ref<Engine::GameObject> transEquipAttach;
  // The held item's drag handle; it answers as an EquipItem.
  Engine::Ref<Orvik::Action::DragAction> itemEquip;
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;
  bool is_focus_target = false;
  Engine::Ref<Engine::GameObject> focusTarget;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  // An item already in the zone when the doll gets up is taken then.
  void OnTriggerStay(Engine::Collider& other) override { OnTriggerEnter(other); }

  bool HasWeapon() const { return GetItemEquip() != nullptr; }
  bool CanEquip() const { return equip_Status != Equip_Status::Equiped; }
  bool FindingEquip() const { return equip_Status == Equip_Status::Find_Equip; }
  Orvik::Action::EquipItem* GetItemEquip() const;
  // The held item is this object or holds it: what the hand holds is part of the doll.
  bool Holds(const Engine::GameObject* object) const;
  void SetCanClaim();
  void SetFindEquip();
  void Unequipment();
  void FocusTarget(bool focus, Engine::GameObject* target);

  static void DeclareFields(auto& f) {
    using E = RagdollEquipment;
    f("equip_Status", &E::equip_Status)("colliderTrigger", &E::colliderTrigger)(
        "transEquipAttach", &E::transEquipAttach)("itemEquip", &E::itemEquip)(
        "ragdollController", &E::ragdollController)("is_focus_target", &E::is_focus_target)(
        "focusTarget", &E::focusTarget);
  }

 private:
  void SetGrabZone(bool on);
  // The doll lies on the floor or hangs limp from a finger.
  bool Down() const;
  // The right arm is gone: nothing to hold with.
  bool HandLost() const;
  // A held item and the doll's own bones pass through each other: a tool that rides the hand
  // would otherwise shove the arm that carries it, and be carried after it.
  void IgnoreOwnBody(bool ignore);
  // Puts the held item's grip on the hand point, turned as the hand or toward the target.
  void HoldItem();
};

}  // namespace Orvik::Ragdoll

ORVIK_ENUM_NAMES(Orvik::Ragdoll::Equip_Status, {Orvik::Ragdoll::Equip_Status::None, "None"},
                 {Orvik::Ragdoll::Equip_Status::Can_Claim, "Can_Claim"},
                 {Orvik::Ragdoll::Equip_Status::Equiped, "Equiped"},
                 {Orvik::Ragdoll::Equip_Status::Find_Equip, "Find_Equip"})
