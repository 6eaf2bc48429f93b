/*
 * Runs the doll's hand as a small state machine. SetCanClaim and SetFindEquip open the grab zone,
 * OnTriggerEnter takes an item and moves to Equiped, Update keeps the item on the hand point, and
 * Unequipment returns to None from any state. The zone's enabled flag is changed together with
 * equip_Status, and itemEquip is the single record of what is held, so the steps that act on the
 * item must run while it is set.
 */
#include "ragdoll/RagdollEquipment.h"

#include "common/TagGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollMove.h"

namespace Orvik::Ragdoll {

namespace {

const char* StatusName(Orvik::Action::StatusEquipment status) {
  for (const auto& [value, name] : Engine::EnumNames<Orvik::Action::StatusEquipment>::entries())
    if (value == status) return name;
  // Falls back to an empty text and not to null, because the caller appends the result to a
  // std::string.
  return "";
}

}  // namespace

void RagdollEquipment::Start() {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  // The zone only listens while the doll looks for an item.
  SetGrabZone(equip_Status == Equip_Status::Can_Claim || equip_Status == Equip_Status::Find_Equip);
}

Orvik::Action::EquipItem* RagdollEquipment::GetItemEquip() const {
  // Gives null both for an empty hand and for a handle that is not an EquipItem, so callers need
  // just one test.
  return dynamic_cast<Orvik::Action::EquipItem*>(itemEquip.Get());
}

bool RagdollEquipment::Holds(const Engine::GameObject* object) const {
  const Orvik::Action::EquipItem* item = GetItemEquip();
  const Engine::GameObject* held = item ? item->EquipObject() : nullptr;
  // Climbs from the object through its parents, so a part deep inside the held item counts as
  // held. With an empty hand the loop does not start.
  for (const Engine::GameObject* o = object; held && o; o = o->parent())
    if (o == held) return true;
  return false;
}

void RagdollEquipment::SetGrabZone(bool on) {
  if (Engine::Collider* zone = colliderTrigger.Get()) zone->SetEnabled(on);
}

void RagdollEquipment::SetCanClaim() {
  equip_Status = Equip_Status::Can_Claim;
  SetGrabZone(true);
}

void RagdollEquipment::SetFindEquip() {
  equip_Status = Equip_Status::Find_Equip;
  SetGrabZone(true);
}

void RagdollEquipment::Unequipment() {
  equip_Status = Equip_Status::None;
  SetGrabZone(false);
  if (Orvik::Action::EquipItem* item = GetItemEquip()) {
    // Has to come before itemEquip is reset, since IgnoreOwnBody finds the item through it;
    // otherwise the item would go on passing through this doll after the drop.
    IgnoreOwnBody(false);
    item->SetStatusEquipment(false);
  }
  itemEquip.Reset();
  is_focus_target = false;
  focusTarget.Reset();
}

void RagdollEquipment::FocusTarget(bool focus, Engine::GameObject* target) {
  is_focus_target = focus;
  focusTarget = target;
}

bool RagdollEquipment::HandLost() const {
  using Orvik::Controller::Break_Path;
  const Orvik::Controller::RagdollController* c = ragdollController.Get();
  return c && (c->HasBreakPath(Break_Path::Elbow_R) || c->HasBreakPath(Break_Path::Shouder_R));
}

void RagdollEquipment::IgnoreOwnBody(bool ignore) {
  Orvik::Action::EquipItem* item = GetItemEquip();
  Engine::RigidBody* body = item ? item->EquipObject()->GetComponent<Engine::RigidBody>() : nullptr;
  if (!body || !ragdollController) return;
  // Collisions are switched off pair by pair, the item's body against each rigid body under the
  // controller, and switched on again the same way.
  for (Engine::RigidBody* bone : ragdollController->gameObject()->GetComponentsInChildren<Engine::RigidBody>(true))
    body->IgnoreCollision(*bone, ignore);
}

bool RagdollEquipment::Down() const {
  const Orvik::Action::ActionDragDoll* posture = ragdollController ? ragdollController->GetActionDragDoll() : nullptr;
  return posture && posture->IsFalling();
}

void RagdollEquipment::OnTriggerEnter(Engine::Collider& other) {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  // Also stops a second item: once the first is taken the status is Equiped, so another contact
  // from the same step ends here.
  if (equip_Status != Equip_Status::Can_Claim && equip_Status != Equip_Status::Find_Equip) return;
  // A doll on the floor reaches for nothing; the item lying in its zone is taken once it stands.
  if (Down() || HandLost()) return;
  Engine::GameObject* object = other.gameObject();
  // An item's colliders may sit below the object that carries its handle.
  auto* handle = object->GetComponentInParent<Orvik::Action::DragAction>();
  auto* item = dynamic_cast<Orvik::Action::EquipItem*>(handle);
  if (!item) return;
  // The tag may sit on the collider's object or on the item's root; either one is enough.
  if (object->tag() != Orvik::Utils::TagGame::Item && item->EquipObject()->tag() != Orvik::Utils::TagGame::Item) return;
  if (!item->Interacable()) return;
  Engine::Log::Info(std::string("claim item OnTriggerEnter ") + StatusName(item->GetStatus()));
  // Stored before the calls below, because IgnoreOwnBody and HoldItem both read the item from
  // here.
  itemEquip = handle;
  item->SetStatusEquipment(true);
  IgnoreOwnBody(true);
  equip_Status = Equip_Status::Equiped;
  SetGrabZone(false);
  if (ragdollController)
    if (RagdollMove* move = ragdollController->GetRagdollMove()) move->StopMove();
  // Places the item at once, so it does not stay where it lay until the next Update.
  HoldItem();
}

void RagdollEquipment::Update() {
  if (equip_Status == Equip_Status::None) return;
  // A dead doll is excluded, since this branch would otherwise set it looking for a weapon again.
  if (equip_Status == Equip_Status::Equiped && HasWeapon() && Down() && !(ragdollController && ragdollController->is_dead)) {
    // Knocked down, the hand lets go; standing again, the doll goes back for a weapon.
    Unequipment();
    // Must follow Unequipment, which leaves the status at None. With the right arm gone it stays
    // None and the doll stops looking.
    if (!HandLost()) SetFindEquip();
    return;
  }
  HoldItem();
}

void RagdollEquipment::HoldItem() {
  Engine::GameObject* hand = transEquipAttach.Get();
  Orvik::Action::EquipItem* item = GetItemEquip();
  if (!hand || !item) return;
  Engine::GameObject* node = item->EquipObject();
  Engine::GameObject* grip = item->GetPosHandleEquip();
  if (!node || !grip) return;
  Engine::Transform& t = node->transform();
  // Moves the whole item by the gap between grip and hand: with the item at x 2, its grip at 3 and
  // the hand at 10, the item goes to 9 and the grip to 10.
  t.SetPosition(t.position() + hand->transform().position() - grip->transform().position());
  if (Engine::GameObject* target = focusTarget.Get()) {
    const Engine::Vector3 d = target->transform().position() - t.position();
    // A target practically at the item's own position gives no direction to look in, so the item
    // keeps its rotation. The limit is a squared length, equal to a distance of 1e-5.
    if (glm::length2(d) > 1e-10f) t.SetRotation(Engine::LookRotation(d, Engine::Vec3::up));
  } else {
    t.SetRotation(hand->transform().rotation() * Engine::Euler(item->GetEulerHandle()));
  }
}

ORVIK_REGISTER_COMPONENT(RagdollEquipment)

}  // namespace Orvik::Ragdoll
