/*
 * Links two ports and carries dolls and items from one to the other. Init on the second port joins
 * both, which arms their triggers and starts their lifetimes, so the pair's ids must be set before
 * it runs. Take filters what touches the trigger and starts a routine that holds the traveller at
 * the entrance for a shrinking phase, moves it to the exit and holds it there for a growing phase.
 * lstDollInside and itemsInside_ keep one traveller from starting twice, while arrived_ on the
 * exit port keeps it from being sent straight back.
 */
#include "items/PowerTeleport.h"

#include <algorithm>

#include "audio/GameAudio.h"
#include "common/LayerGame.h"
#include "common/SandboxScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "items/DraggerItem.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollMove.h"

namespace Orvik::Power {

using Engine::GameObject;
using Engine::Vector3;
using Orvik::Utils::LayerGame;

ORVIK_REGISTER_COMPONENT(PowerTeleport)

namespace {

// This is the length of the scale vector, so a uniform scale of 1 measures about 1.73. The growing
// loops, which run below 0.99, therefore end near 0.57 per axis.
float Size(const Vector3& scale) { return glm::length(scale); }

// Every physical bone body of a doll.
std::vector<Engine::RigidBody*> BonesOf(Orvik::Action::ActionDragDoll& doll) {
  std::vector<Engine::RigidBody*> bodies;
  for (auto& handle : doll.lstBoneRagdoll)
    if (auto* h = handle.Get())
      if (auto* body = h->gameObject()->GetComponent<Engine::RigidBody>()) bodies.push_back(body);
  return bodies;
}

// Moves the whole doll (its root carries every bone) so that its pelvis stands at `at`, and
// takes the speed out of every bone so it leaves the port from rest.
void HoldDollAt(Orvik::Action::ActionDragDoll& doll, GameObject* root, const Vector3& at) {
  GameObject* pelvis = doll.GetRootBone();
  if (!root || !pelvis) return;
  // The root moves by the distance the pelvis is off, which keeps the pose: pelvis at (2, 1, 0)
  // and target (5, 1, 0) shift the root by (3, 0, 0).
  const Vector3 delta = at - pelvis->transform().position();
  root->transform().SetPosition(root->transform().position() + delta);
  for (Engine::RigidBody* body : BonesOf(doll)) {
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
  }
}

}  // namespace

// Covers the share dt * rate of the remaining way, clamped so that a long frame cannot overshoot.
// With dt 0.02 and rate 5, a scale of 1 heading for 0 becomes 0.9, then 0.81. It closes in without
// quite arriving, which is why the loops stop at a threshold.
Vector3 PowerTeleport::Approach(const Vector3& scale, const Vector3& target, float dt, float rate) {
  return scale + (target - scale) * std::clamp(dt * rate, 0.0f, 1.0f);
}

void PowerTeleport::Awake() {
  PowerAction::Awake();
  teleporterEntrance = gameObject();
}

// The lookup finds the port whose id ends in "_1". On the first port that is the port itself, so
// it returns; the second port sets the exits of both.
void PowerTeleport::Init() {
  if (!other_port) return;
  PowerTeleport* other = GetPowerOtherPort();
  if (!other || other == this) return;
  SetupPortExit(other->teleporterEntrance.Get());
  other->SetupPortExit(teleporterEntrance.Get());
}

PowerTeleport* PowerTeleport::GetPowerOtherPort() const {
  return dynamic_cast<PowerTeleport*>(GetPowerAction(id_generate + "_1"));
}

void PowerTeleport::SetupPortExit(GameObject* exit) {
  teleporterExit = exit;
  if (auto* c = colliderTrigger.Get()) c->SetEnabled(true);
  initialized = true;
}

void PowerTeleport::Update() {
  if (!initialized || is_wait_destroy) return;
  time_count += Engine::Time::deltaTime();
  if (time_count >= time_destroy) DisableTrigger();
}

// New travellers are shut out at once, but the object stays 5 s longer, which leaves time for
// transfers already running on it.
void PowerTeleport::DisableTrigger() {
  if (is_wait_destroy) return;
  time_count = 0;
  is_wait_destroy = true;
  if (GameObject* visuals = assetTeleport.Get()) visuals->SetActive(false);
  if (auto* c = colliderTrigger.Get()) c->SetEnabled(false);
  Invoke("DelayDestroy", 5.0f, [this] { DelayDestroy(); });
}

void PowerTeleport::DelayDestroy() { Engine::World::Destroy(gameObject()); }

bool PowerTeleport::JustArrived(uint64_t id) const {
  auto it = arrived_.find(id);
  return it != arrived_.end() && Engine::Time::time() - it->second < kArrivalGrace;
}

void PowerTeleport::MarkArrived(uint64_t id) { arrived_[id] = Engine::Time::time(); }

void PowerTeleport::PlayWhoosh() {
  if (!clipTeleport) return;
  if (auto* audio = Orvik::GameAudio::Get())
    audio->PlaySFX(std::to_string(gameObject()->instanceId()) + "_port", clipTeleport, 0.8f, true, false);
}

void PowerTeleport::OnTriggerEnter(Engine::Collider& other) { Take(other); }
void PowerTeleport::OnTriggerStay(Engine::Collider& other) { Take(other); }

void PowerTeleport::Take(Engine::Collider& other) {
  if (is_wait_destroy || !initialized || !teleporterExit) return;
  const int layer = other.gameObject()->layer();
  if (layer == LayerGame::Ragdoll_path) {
    auto* handle = other.gameObject()->GetComponent<Orvik::Action::DraggerDoll>();
    if (!handle && other.attachedRigidbody())
      handle = other.attachedRigidbody()->gameObject()->GetComponent<Orvik::Action::DraggerDoll>();
    Orvik::Action::ActionDragDoll* doll = handle ? handle->Parent.Get() : nullptr;
    Orvik::Controller::RagdollController* controller = doll ? doll->ragdollController.Get() : nullptr;
    if (!controller) return;
    // Keyed by the controller, so the many bones of one doll count as one traveller.
    const uint64_t key = controller->instanceId();
    // Contact within the grace time renews the mark. A doll that stays in the exit's trigger is
    // thus not taken back; it has to be out of contact for kArrivalGrace first.
    if (JustArrived(key)) {
      MarkArrived(key);
      return;
    }
    for (auto& inside : lstDollInside)
      if (inside.Get() == controller) return;
    Orvik::Utils::SandboxScene::DeactiveDragger();
    lstDollInside.emplace_back(controller);
    doll->dragging = true;
    if (auto* ragdoll = doll->ragdoll.Get()) ragdoll->SetFreeFall(true);
    PlayWhoosh();
    StartRoutine(TeleportEffectCharacter(Engine::Ref<Orvik::Action::ActionDragDoll>(doll)));
  } else if (layer == LayerGame::Item) {
    auto* item = other.gameObject()->GetComponentInParent<Orvik::Action::DraggerItem>();
    if (!item) return;
    const uint64_t key = item->instanceId();
    if (JustArrived(key)) {
      MarkArrived(key);
      return;
    }
    if (std::find(itemsInside_.begin(), itemsInside_.end(), key) != itemsInside_.end()) return;
    Orvik::Utils::SandboxScene::DeactiveDragger();
    itemsInside_.push_back(key);
    PlayWhoosh();
    StartRoutine(TeleportEffectItem(Engine::Ref<Orvik::Action::DraggerItem>(item)));
  }
}

Engine::Routine PowerTeleport::TeleportEffectItem(Engine::Ref<Orvik::Action::DraggerItem> draggerItem) {
  // Copied now because the item may be destroyed during the routine, and done() must still be able
  // to remove its key; a key left behind would make this port refuse that item.
  const uint64_t key = draggerItem ? draggerItem->instanceId() : 0;
  auto done = [this, key] { std::erase(itemsInside_, key); };
  if (!draggerItem) co_return done();
  GameObject* obj = draggerItem->gameObject();
  auto* body = obj->GetComponent<Engine::RigidBody>();
  if (body) body->SetUseGravity(false);
  draggerItem->OnStopMove();
  auto spin = [&](Engine::Transform& t) {
    Vector3 e = t.eulerAngles();
    e.z -= teleportSpeedExit;
    t.SetEulerAngles(e);
  };
  while (draggerItem && Size(draggerItem->transform().localScale()) > 0.01f) {
    Engine::Transform& t = draggerItem->transform();
    if (teleporterEntrance) t.SetPosition(teleporterEntrance->transform().position());
    spin(t);
    t.SetLocalScale(Approach(t.localScale(), Vector3(0), Engine::Time::deltaTime(), teleportSpeedEntrance));
    if (body) body->SetVelocity(Vector3(0));
    co_await Engine::NextFrame();
  }
  co_await Engine::NextFrame();
  if (!draggerItem || !teleporterExit) co_return done();
  // The other port must not send it straight back.
  if (auto* exitPort = teleporterExit->GetComponent<PowerTeleport>()) exitPort->MarkArrived(key);
  draggerItem->transform().SetPosition(teleporterExit->transform().position());
  while (draggerItem && teleporterExit && Size(draggerItem->transform().localScale()) < 0.99f) {
    Engine::Transform& t = draggerItem->transform();
    t.SetPosition(teleporterExit->transform().position());
    t.SetLocalScale(Approach(t.localScale(), Vector3(1), Engine::Time::deltaTime(), teleportSpeedEntrance));
    spin(t);
    if (body) body->SetVelocity(Vector3(0));
    // Renewed every frame, since the growth may last longer than the grace time.
    if (auto* exitPort = teleporterExit->GetComponent<PowerTeleport>()) exitPort->MarkArrived(key);
    co_await Engine::NextFrame();
  }
  if (!draggerItem) co_return done();
  if (body) body->SetUseGravity(true);
  if (teleporterExit) draggerItem->transform().SetPosition(teleporterExit->transform().position());
  draggerItem->transform().SetLocalScale(Vector3(1));
  // The key stays listed during this wait, so this port does not take the item again until it is
  // over.
  co_await Engine::WaitForSeconds(wait);
  done();
}

Engine::Routine PowerTeleport::TeleportEffectCharacter(Engine::Ref<Orvik::Action::ActionDragDoll> dragDoll) {
  if (!dragDoll) co_return;
  Engine::Ref<Orvik::Controller::RagdollController> controller = dragDoll->ragdollController;
  Engine::Ref<GameObject> root = controller ? controller->gameObject() : nullptr;
  // Repeated in each pass of the loops, so a change made elsewhere to these states lasts a frame
  // at most. It uses dragDoll unchecked, so test the reference first after each co_await.
  auto limp = [&] {
    dragDoll->StopComputeAutoGetUp();
    if (auto* ragdoll = dragDoll->ragdoll.Get()) ragdoll->SetFreeFall(true);
    dragDoll->dragging = true;
  };
  if (controller)
    if (auto* move = controller->GetRagdollMove()) move->StopMove();
  limp();
  // The doll's own scale stays as it is (its joints do not take a scaled skeleton); the shrink
  // and the regrowth are kept as a time at each port, on the same curve an item follows.
  Vector3 scale(1);
  // At dt 0.02 and rate 5 the size falls from 1.73 by a tenth per frame and passes 0.01 after 49
  // frames, about one second.
  while (dragDoll && root && Size(scale) > 0.01f) {
    if (teleporterEntrance) HoldDollAt(*dragDoll, root.Get(), teleporterEntrance->transform().position());
    scale = Approach(scale, Vector3(0), Engine::Time::deltaTime(), teleportSpeedEntrance);
    limp();
    co_await Engine::NextFrame();
  }
  if (!dragDoll || !root || !teleporterExit) co_return;
  // This plain pointer is used in the loop below only after teleporterExit has been tested again,
  // as the exit may be destroyed between frames.
  auto* exitPort = teleporterExit->GetComponent<PowerTeleport>();
  const uint64_t key = controller ? controller->instanceId() : 0;
  if (exitPort) exitPort->MarkArrived(key);
  HoldDollAt(*dragDoll, root.Get(), teleporterExit->transform().position());
  while (dragDoll && root && teleporterExit && Size(scale) < 0.99f) {
    HoldDollAt(*dragDoll, root.Get(), teleporterExit->transform().position());
    scale = Approach(scale, Vector3(1), Engine::Time::deltaTime(), teleportSpeedExit);
    limp();
    if (exitPort) exitPort->MarkArrived(key);
    co_await Engine::NextFrame();
  }
  if (!dragDoll) co_return;
  limp();
  auto listed = [&] {
    return std::any_of(lstDollInside.begin(), lstDollInside.end(),
                       [&](auto& r) { return r.Get() == controller.Get(); });
  };
  if (!listed()) co_return;
  co_await Engine::NextFrame();
  // Entries of destroyed dolls are dropped along with this one. Unlike an item's key, the entry
  // goes before the wait; `dragging` stays set until the wait is over.
  std::erase_if(lstDollInside, [&](auto& r) { return !r.Get() || r.Get() == controller.Get(); });
  co_await Engine::WaitForSeconds(wait);
  if (!dragDoll) co_return;
  dragDoll->dragging = false;
  if (auto* ragdoll = dragDoll->ragdoll.Get()) ragdoll->SetFreeFall(true);
}

}  // namespace Orvik::Power
