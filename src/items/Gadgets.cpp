/*
 * Runs gadgets that strike doll bones with beams, roll toward the nearest doll, launch themselves
 * or switch on after a delay. LightningItem holds the shared beam work: MakeBeam builds a hidden
 * beam, PlaceBeam stretches it between two points and DamagePerSec sends a hit to the doll's
 * receiver. The orb, coil and book collect targets in their trigger callbacks and work through
 * them in Update. In the orb and the coil, a target's place in the list decides which beam it
 * gets, so removing a target hides the beams and lets a later Update place them again.
 */
#include "items/Gadgets.h"

#include <algorithm>
#include <string>

#include "audio/GameAudio.h"
#include "common/LayerGame.h"
#include "common/vDamage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "items/DraggerItem.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Data {

using Engine::GameObject;
using Engine::Ref;
using Engine::Vector3;
using Orvik::Action::DraggerDoll;
using Orvik::Action::DraggerItem;
using Orvik::Utils::LayerGame;

ORVIK_REGISTER_COMPONENT(ElectricOrb)
ORVIK_REGISTER_COMPONENT(TeslaCoil)
ORVIK_REGISTER_COMPONENT(MagicBook)
ORVIK_REGISTER_COMPONENT(RobotBomb)
ORVIK_REGISTER_COMPONENT(FireworkBox)
ORVIK_REGISTER_COMPONENT(FireworkBloom)
ORVIK_REGISTER_COMPONENT(Ebomb)

namespace {

constexpr float kStrikeVolume = 0.7f;

// Callers pass a non-null x, because a handle whose object is gone would compare equal to null.
template <typename T>
bool Listed(const std::vector<Ref<T>>& list, const T* x) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.Get() == x; });
}

// The channel name joins the item's instance id and the suffix, so two items do not share a
// channel.
void PlayStrike(const Engine::Component& item, const char* suffix, const Engine::AudioClipRef& clip) {
  if (!clip) return;
  if (Orvik::GameAudio* audio = Orvik::GameAudio::Get())
    audio->PlaySFX(std::to_string(item.gameObject()->instanceId()) + suffix, clip, kStrikeVolume, true, false);
}

}  // namespace

// ---- the beam model ------------------------------------------------------------------------

GameObject* LightningItem::MakeBeam() {
  GameObject* parent = thunder ? thunder.Get() : gameObject();
  GameObject* beam = electric.empty() ? nullptr : Engine::Templates::Instantiate(electric, parent);
  if (!beam) return nullptr;
  // The beam's natural length is measured once, on the first beam made, between its Start and End
  // children. If a child is missing or the two coincide, elecLength keeps its value and no later
  // beam is measured.
  if (!measured_) {
    measured_ = true;
    GameObject* a = beam->Find("Start");
    GameObject* b = beam->Find("End");
    if (a && b) {
      const float len = glm::distance(a->transform().position(), b->transform().position());
      if (len > 1e-4f) elecLength = len;
    }
  }
  beam->SetActive(false);
  return beam;
}

void LightningItem::PlaceBeam(GameObject* beam, const Vector3& source, const Vector3& target) const {
  if (!beam) return;
  // The beam is centred between the two points and scaled evenly on all axes. With an elecLength
  // of 2, a distance of 6 gives a scale of 3, so a longer beam is thicker as well.
  const float distance = glm::distance(source, target);
  beam->transform().SetPosition((source + target) * 0.5f);
  // Points that coincide give no direction, so the beam then keeps its earlier rotation.
  if (distance > 1e-4f) {
    // Straight up or down needs another up vector to look along.
    const Vector3 dir = (target - source) / distance;
    beam->transform().LookAt(target, std::abs(dir.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
  }
  beam->transform().SetLocalScale(Vector3(elecLength > 0 ? distance / elecLength : 1.0f));
  beam->SetActive(true);
}

void LightningItem::HideAll(const std::vector<Ref<GameObject>>& beams) {
  for (auto& b : beams)
    if (GameObject* o = b.Get()) o->SetActive(false);
}

// A bone is gone once it or its object is destroyed or being destroyed, or once its attach bone is
// dead. A bone without an attach bone still counts as present.
bool LightningItem::Gone(DraggerDoll* bone) {
  if (!bone || bone->isPendingDestroy() || !bone->gameObject() || bone->gameObject()->isPendingDestroy()) return true;
  Orvik::Helper::RagdollAttachBone* attach = bone->GetAttachBone();
  return attach && attach->is_dead;
}

DraggerDoll* LightningItem::BoneOf(Engine::Collider& other) {
  if (other.gameObject()->layer() != LayerGame::Ragdoll_path) return nullptr;
  return other.gameObject()->GetComponent<DraggerDoll>();
}

// The hit goes to the receiver of the whole doll, with the struck limb passed along. A bone that
// lacks a doll, a receiver or a limb reporter takes no damage.
void LightningItem::DamagePerSec(DraggerDoll& bone, const Vector3& source) const {
  Orvik::Action::ActionDragDoll* doll = bone.Parent.Get();
  auto* receiver = doll ? doll->damageReciver.Get() : nullptr;
  auto* limb = bone.gameObject()->GetComponent<Engine::LimbContactReporter>();
  if (!receiver || !limb) return;
  Orvik::Action::vDamage damage;
  damage.damageValue = damage.damageValuePerSec = damage_per_sec;
  auto* collider = bone.gameObject()->GetComponent<Engine::Collider>();
  damage.hitPosition = collider ? collider->ClosestPointOnBounds(source) : bone.transform().position();
  damage.posSender = source;
  receiver->RagdAnim_OnReviceDamageMachine(*limb, damage, 0, bone.transform().position() - source, false);
}

template <typename T>
void LightningItem::Shuffle(std::vector<T>& list) {
  // Every element gets a random key and the list is sorted by it; equal keys keep their earlier
  // order.
  std::vector<std::pair<int, T>> keyed;
  keyed.reserve(list.size());
  for (auto& x : list) keyed.emplace_back(static_cast<int>(Engine::Random::Range(0.0f, 1e6f)), x);
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// ---- electric orb --------------------------------------------------------------------------

void ElectricOrb::OnTriggerEnter(Engine::Collider& other) {
  DraggerDoll* bone = BoneOf(other);
  if (!bone || Listed(draggerObj, bone)) return;
  draggerObj.emplace_back(bone);
  dragging.push_back(false);
}

void ElectricOrb::Update() {
  const Vector3 source = transform().position();
  for (size_t i = 0; i < draggerObj.size(); ++i) {
    DraggerDoll* bone = draggerObj[i].Get();
    if (Gone(bone)) {
      // Erasing an entry moves each later bone to a different beam, so all beams are hidden and
      // the pass ends; the next Update places them again.
      HideAll(listEffect);
      draggerObj.erase(draggerObj.begin() + static_cast<long>(i));
      dragging.erase(dragging.begin() + static_cast<long>(i));
      return;
    }
    // Bones past the limit stay listed without beam or damage, and move up when earlier ones are
    // removed.
    if (i >= kMaxBeams) return;
    if (i >= listEffect.size()) listEffect.emplace_back(MakeBeam());
    PlaceBeam(listEffect[i].Get(), source, bone->transform().position());
    // Each entry is hurt once, on the first frame it gets a beam, and not again while it stays
    // listed.
    if (!dragging[i]) {
      dragging[i] = true;
      DamagePerSec(*bone, source);
    }
    // The hit just dealt may have finished the bone, so its state is checked again before the beam
    // is left showing.
    if (Gone(bone))
      if (GameObject* beam = listEffect[i].Get()) beam->SetActive(false);
  }
}

// ---- tesla coil ----------------------------------------------------------------------------

void TeslaCoil::OnTriggerEnter(Engine::Collider& other) {
  if (DraggerDoll* bone = BoneOf(other)) {
    if (!Listed(draggerObj, bone)) draggerObj.emplace_back(bone);
    return;
  }
  if (other.gameObject()->layer() != LayerGame::Item) return;
  auto* item = other.gameObject()->GetComponentInParent<DraggerItem>();
  // An item with several colliders can enter more than once but is listed once, and the coil does
  // not list its own object.
  if (item && item->gameObject() != gameObject() && !Listed(draggerItems, item)) draggerItems.emplace_back(item);
}

void TeslaCoil::OnTriggerExit(Engine::Collider& other) {
  if (DraggerDoll* bone = BoneOf(other); bone && Listed(draggerObj, bone)) {
    std::erase_if(draggerObj, [&](auto& r) { return r.Get() == bone; });
    // The remaining bones may now belong to other beams, so all are hidden and Update shows the
    // ones still needed.
    HideAll(listEffect);
    return;
  }
  if (other.gameObject()->layer() != LayerGame::Item) return;
  auto* item = other.gameObject()->GetComponentInParent<DraggerItem>();
  if (item && Listed(draggerItems, item)) {
    std::erase_if(draggerItems, [&](auto& r) { return r.Get() == item; });
    HideAll(itemEffect);
  }
}

void TeslaCoil::Update() {
  timeElapsed += Engine::Time::deltaTime();
  // Once raised, the flag stays up until a bone is listed, so a coil left idle for over 4 seconds
  // strikes a newly entered bone on its next Update.
  if (timeElapsed >= 4) {
    checkApplyDame = true;
    timeElapsed = 0;
  }
  const Vector3 source = head ? head->transform().position() : transform().position();
  for (size_t i = 0; i < draggerObj.size(); ++i) {
    DraggerDoll* bone = draggerObj[i].Get();
    if (Gone(bone)) {
      HideAll(listEffect);
      draggerObj.erase(draggerObj.begin() + static_cast<long>(i));
      break;
    }
    // Bones beyond max_effect get neither beam nor damage during this pass.
    if (static_cast<int>(i) >= max_effect) break;
    if (i >= listEffect.size()) listEffect.emplace_back(MakeBeam());
    PlaceBeam(listEffect[i].Get(), source, bone->transform().position());
    if (checkApplyDame) {
      DamagePerSec(*bone, source);
      PlayStrike(*this, "_explode", clipExplode);
    }
    if (Gone(bone))
      if (GameObject* beam = listEffect[i].Get()) beam->SetActive(false);
  }
  if (!draggerObj.empty() && checkApplyDame) {
    checkApplyDame = false;
    // A new order after each strike gives bones beyond max_effect a chance at the next one.
    Shuffle(draggerObj);
  }
  // Items only draw beams: they take no damage, and max_effect does not limit them.
  for (size_t i = 0; i < draggerItems.size(); ++i) {
    DraggerItem* item = draggerItems[i].Get();
    if (!item || item->isPendingDestroy() || item->gameObject()->isPendingDestroy()) {
      HideAll(itemEffect);
      draggerItems.erase(draggerItems.begin() + static_cast<long>(i));
      break;
    }
    if (i >= itemEffect.size()) itemEffect.emplace_back(MakeBeam());
    PlaceBeam(itemEffect[i].Get(), source, item->transform().position());
  }
}

// ---- magic book ----------------------------------------------------------------------------

void MagicBook::Start() {
  bolt = MakeBeam();
  // The circle hangs in the air above the book and does not turn with it.
  if (GameObject* c = circle.Get()) {
    c->SetParent(gameObject()->parent(), true);
    c->SetActive(false);
  }
}

void MagicBook::OnDestroy() {
  // Start moved the circle out from under the book, so it has to be destroyed separately.
  if (GameObject* c = circle.Get()) Engine::World::Destroy(c);
}

void MagicBook::OnTriggerEnter(Engine::Collider& other) {
  DraggerDoll* bone = BoneOf(other);
  if (!bone) return;
  if (GameObject* c = circle.Get()) c->SetActive(true);
  if (!Listed(draggerObj, bone)) draggerObj.emplace_back(bone);
}

void MagicBook::OnTriggerExit(Engine::Collider& other) {
  DraggerDoll* bone = BoneOf(other);
  if (bone) std::erase_if(draggerObj, [&](auto& r) { return r.Get() == bone; });
}

void MagicBook::Update() {
  timeElapsed += Engine::Time::deltaTime();
  GameObject* b = bolt.Get();
  // A strike falls due every 2 seconds. The bolt may show during the first second of a cycle and
  // is switched off in the second one, or at once when no bone is left.
  if (timeElapsed >= 2) {
    checkApplyDame = true;
    timeElapsed = 0;
  } else if ((timeElapsed >= 1 || draggerObj.empty()) && b) {
    b->SetActive(false);
  }
  GameObject* c = circle.Get();
  if (c) c->transform().SetPosition(transform().position() + height);
  if (draggerObj.empty()) {
    if (c) c->SetActive(false);
    return;
  }
  const Vector3 source = c ? c->transform().position() : transform().position() + height;
  // Only the front bone is struck; the shuffle after each strike is what passes the turn to
  // another.
  DraggerDoll* first = draggerObj[0].Get();
  if (Gone(first)) {
    draggerObj.erase(draggerObj.begin());
  } else {
    if (b) {
      PlaceBeam(b, source, first->transform().position());
      // PlaceBeam has just switched the bolt on, so outside a strike it is switched off again here
      // once the first second is over.
      if (!checkApplyDame) b->SetActive(b->activeSelf() && timeElapsed < 1);
    }
    if (checkApplyDame) {
      if (b) b->SetActive(true);
      DamagePerSec(*first, source);
      PlayStrike(*this, "_thunderShock", clipExplode);
    }
    // Only the first two entries are checked for gone bones; those further back wait until a
    // shuffle or a removal brings them forward.
    if (draggerObj.size() > 1 && Gone(draggerObj[1].Get())) draggerObj.erase(draggerObj.begin() + 1);
  }
  if (checkApplyDame) {
    checkApplyDame = false;
    Shuffle(draggerObj);
  }
}

// ---- robot bomb, fireworks, e-bomb ---------------------------------------------------------

void RobotBomb::Update() {
  Orvik::Controller::RagdollController* doll =
      Orvik::Controller::RagdollController::GetNearest(transform().position(), true);
  Orvik::Action::ActionDragDoll* posture = doll ? doll->GetActionDragDoll() : nullptr;
  if (!posture) return;
  GameObject* balance = posture->rtBalancePoint.Get();
  const Vector3 target = balance ? balance->transform().position() : posture->transform().position();
  // It rolls on the floor: it closes in across the ground and leaves its height to gravity.
  const Vector3 here = transform().position();
  Vector3 to(target.x - here.x, 0, target.z - here.z);
  const float distance = glm::length(to);
  if (distance < 1e-4f) return;
  // The step is capped at the distance left, so the bomb does not shoot past its target. At speed
  // 2 and a 0.02 second frame it could move 0.04, but with 0.03 to go it moves 0.03.
  const float step = std::min(distance, speed * Engine::Time::deltaTime());
  const Vector3 next = here + to / distance * step;
  transform().SetPosition(next);
  // Face the way it rolls.
  transform().LookAt(next + to, Vector3(0, 1, 0));
}

void FireworkBox::Start() { Engine::World::Destroy(gameObject(), kLifetime); }

void FireworkBloom::Start() {
  Invoke("Launch", time2Explose, [this] { Launch(); });
}

void FireworkBloom::Launch() {
  auto* body = GetComponent<Engine::RigidBody>();
  if (!body) return;
  // VelocityChange leaves mass out, so 25 units per second are added along the object's own up
  // axis. The random spin is an impulse, so it does depend on how hard the body is to turn.
  body->AddForce(transform().up() * 25.0f, Engine::ForceMode::VelocityChange);
  body->AddTorque(Vector3(Engine::Random::Range(-1.0f, 1.0f), Engine::Random::Range(-1.0f, 1.0f),
                          Engine::Random::Range(-1.0f, 1.0f)),
                  Engine::ForceMode::Impulse);
}

void Ebomb::Start() {
  // Both parts are optional, and each is looked up when the delay ends, so one that is gone by
  // then is skipped.
  Invoke("Arm", delay, [this] {
    if (auto* a = animator.Get()) a->SetEnabled(true);
    if (GameObject* light = armed.Get()) light->SetActive(true);
  });
}

}  // namespace Orvik::Data
