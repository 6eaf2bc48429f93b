/*
 * The first trigger contact that meets a doll bone or an item is stored in draggerObj, and from
 * then on Update pulls that object to a holder parented to the weapon. The hold lasts while the
 * weapon's isAutoFire is true; when it turns false, Release throws the object and destroys the
 * shot. Weapon and shot share is_active_hold, which turns further shots away during a hold.
 * Gravity taken from a doll's bodies is remembered in floating_ and must be given back however the
 * hold ends.
 */
#include "items/GravityGun.h"

#include "common/LayerGame.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "items/DraggerItem.h"
#include "items/ProjectilesAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(GravityGun)

using Engine::GameObject;
using Engine::Vector3;
using Orvik::Utils::LayerGame;

namespace {
constexpr float kMissLinger = 2;         // a shot that grabs nothing goes after this
constexpr float kLimpFade = 0.125f;      // the held doll goes fully limp this fast
const char* const kHolderName = "ObjectHolder";
}  // namespace

void GravityGun::OnTriggerEntered(Engine::Collider& other) {
  // A shot that holds something is busy: limbs of its doll swinging through it change nothing.
  if (!draggerObj.empty()) return;
  Orvik::Action::ProjectilesAction* weapon = firearm.Get();
  if (!weapon || weapon->is_active_hold || !rigidbodyProjectile) {
    Engine::World::Destroy(gameObject(), kMissLinger);
    return;
  }
  GameObject* object = other.gameObject();
  Orvik::Action::DragAction* grabbed = nullptr;
  if (object->layer() == LayerGame::Ragdoll_path) {
    grabbed = object->GetComponentInParent<Orvik::Action::DraggerDoll>();
  } else if (object->layer() == LayerGame::Item) {
    grabbed = object->GetComponentInParent<Orvik::Action::DraggerItem>();
  } else {
    Engine::World::Destroy(gameObject(), kMissLinger);
    return;
  }
  rigidbodyProjectile->SetVelocity(Vector3(0));
  if (GameObject* fx = effectBullet.Get()) fx->SetActive(false);
  if (!grabbed) return;
  draggerObj.emplace_back(grabbed);
  GameObject* holder = objectHolder.Get();
  if (!holder) {
    holder = GameObject::Create(kHolderName, weapon->gameObject());
    objectHolder = holder;
  } else {
    holder->SetParent(weapon->gameObject(), true);
  }
  // Set after the parenting, so the holder starts at the grabbed object's own position and then
  // moves with the weapon; the object is held at the distance at which it was caught.
  holder->transform().SetPosition(grabbed->transform().position());
  weapon->is_active_hold = true;
  control = true;
}

// Turning on stores the gravity flag of each body and turning off writes those flags back, so a
// body that had gravity off before the grab still has it off afterwards.
void GravityGun::SetWeightless(Orvik::Action::DraggerDoll* bone, bool weightless) {
  if (!weightless) {
    for (auto& [body, gravity] : floating_)
      if (Engine::RigidBody* b = body.Get()) b->SetUseGravity(gravity);
    floating_.clear();
    return;
  }
  Engine::RagdollAnimator* ragdoll = bone ? bone->ragdoll.Get() : nullptr;
  // A filled list means the flags are already saved; a second pass would save false for those
  // bodies and lose their real values.
  if (!ragdoll || !floating_.empty()) return;
  for (const Engine::RagdollBone& b : ragdoll->allBones()) {
    Engine::RigidBody* body = b.body.Get();
    if (!body || b.detached) continue;
    floating_.emplace_back(body, body->useGravity());
    body->SetUseGravity(false);
  }
}

// Covers a shot destroyed in mid-hold by something else; after Release the list is empty and this
// does nothing.
void GravityGun::OnDestroy() { SetWeightless(nullptr, false); }

// `body` may be null: the throw is skipped, but the hold still ends.
void GravityGun::Release(const Vector3& velocityChange, Engine::RigidBody* body) {
  SetWeightless(nullptr, false);
  if (GameObject* holder = objectHolder.Get()) holder->SetParent(gameObject(), true);
  if (body) body->AddForce(velocityChange, Engine::ForceMode::VelocityChange);
  draggerObj.clear();
  if (Orvik::Action::ProjectilesAction* weapon = firearm.Get()) weapon->is_active_hold = false;
  Engine::World::Destroy(gameObject());
}

void GravityGun::Update() {
  ProjectileData::Update();
  Orvik::Action::ProjectilesAction* weapon = firearm.Get();
  GameObject* holder = objectHolder.Get();
  Orvik::Action::DragAction* held = draggerObj.empty() ? nullptr : draggerObj.front().Get();
  if (!draggerObj.empty() && !held) {
    // What it held is gone (deleted, torn off): the hold ends with it.
    draggerObj.clear();
    SetWeightless(nullptr, false);
    if (weapon) weapon->is_active_hold = false;
    Engine::World::Destroy(gameObject());
    return;
  }
  if (held && holder && weapon) {
    const Vector3 at = holder->transform().position();
    if (auto* bone = dynamic_cast<Orvik::Action::DraggerDoll*>(held)) {
      Orvik::Action::ActionDragDoll* doll = bone->Parent.Get();
      if (doll) doll->dragging = true;
      if (control) {
        control = false;
        if (Engine::RagdollAnimator* ragdoll = bone->ragdoll.Get()) {
          ragdoll->SetFreeFall(true);
          ragdoll->FadeRagdollBlend(1, kLimpFade);
        }
        SetWeightless(bone, true);
      }
      bone->OnDraggingGravityGun(at);
      if (!weapon->isAutoFire) {
        if (doll) doll->dragging = false;
        Engine::RigidBody* body = bone->gameObject()->GetComponent<Engine::RigidBody>();
        // With the default lerpSpeed of 400 a bone gets a velocity change of (400, 400, 0); an
        // item, below, gets a tenth of that, (40, 40, 0).
        Release(Vector3(lerpSpeed, lerpSpeed, 0), body);
        return;
      }
    } else if (auto* item = dynamic_cast<Orvik::Action::DraggerItem*>(held)) {
      Engine::RigidBody* body = item->GetRigidbody();
      if (body) {
        body->SetPosition(at);
        body->SetVelocity(Vector3(0));
      }
      if (!weapon->isAutoFire) {
        Release(Vector3(lerpSpeed / 10, lerpSpeed / 10, 0), body);
        return;
      }
    }
  }
  if (weapon && weapon->is_active_hold && !weapon->isAutoFire) weapon->is_active_hold = false;
}

}  // namespace Orvik::Data
