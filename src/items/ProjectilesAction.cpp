/*
 * Fires a weapon, either once on request or repeatedly from Update while automatic fire is on.
 * Update keeps the delay and recharge clock and starts SpawnProjectile, which shows the weapon
 * firing and starts a SpawnBullet routine for the shot or its pellets. SpawnBullet aims, creates
 * the projectile and launches it at the end of the frame, using force computed from the current
 * properties. Projectiles, shells and one-off muzzle effects are tracked in capped lists that
 * MakeRoom trims before something new is added.
 */
#include "items/ProjectilesAction.h"

#include <algorithm>
#include <cmath>

#include "audio/GameAudio.h"
#include "common/LayerGame.h"
#include "common/SandboxScene.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "items/DraggerItem.h"
#include "items/ProjectileData.h"
#include "items/YonduProjectile.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(ProjectilesAction)

using Engine::GameObject;
using Engine::RigidbodyConstraints;
using Engine::Vector3;
using Orvik::Data::Projectiles_Type;
using Orvik::Data::Type_Change;

namespace {
constexpr float kAutoFireDamage = 0.7f;   // a held trigger trades damage for rate
constexpr float kPelletDamage = 0.7f;     // each pellet of a spread shot
constexpr float kShotVolume = 0.7f;
constexpr float kLingerAfterShot = 0.1f;  // the flash and the lasting effect after a single shot
}  // namespace

// ---- automatic fire as a property

ProjectilesAction::AutoFireProperty::operator bool() const { return owner_.isAutoFire; }

ProjectilesAction::AutoFireProperty& ProjectilesAction::AutoFireProperty::operator=(bool value) {
  // While auto_aim is on, assigning false does not stop automatic fire. The muzzle effect follows
  // the assigned value, not the resulting flag.
  owner_.isAutoFire = owner_.auto_aim || value;
  SetShown(owner_.fxMuzzleParticle.Get(), value);
  return *this;
}

// ---- life

void ProjectilesAction::Awake() {
  if (!draggerItem) draggerItem = gameObject()->GetComponentInParent<DraggerItem>();
  if (!rigidbodyItem) rigidbodyItem = gameObject()->GetComponentInParent<Engine::RigidBody>();
}

void ProjectilesAction::Start() {
  current_time = 0;
  current_bullet = 0;
  // Looked up again for references Awake could not fill; SetDefaultProperty below needs the body
  // to read its mass.
  if (!draggerItem) draggerItem = gameObject()->GetComponentInParent<DraggerItem>();
  if (!rigidbodyItem) rigidbodyItem = gameObject()->GetComponentInParent<Engine::RigidBody>();
  SetDefaultProperty();
}

void ProjectilesAction::OnDestroy() {
  // What the weapon fired lives on in the scene for its own life; only the returning arrow
  // belongs to the weapon and goes with it (it checks for its rest point itself).
  projectiles_.clear();
  cartouches_.clear();
  muzzleFx_.clear();
}

void ProjectilesAction::Update() {
  const float dt = Engine::Time::deltaTime();
  // current_time counts up from the last automatic shot, and nothing below runs until time_delay
  // has passed. Requests through ShootOnce do not consult this clock.
  if (current_time < time_delay) {
    current_time += dt;
    return;
  }
  if (GameObject* marker = bulletReload.Get(); marker && !marker->activeSelf()) marker->SetActive(true);
  // Only automatic shots are counted, and the count must exceed the limit: with bullet_max 5, the
  // recharge follows the sixth shot.
  if (current_bullet > bullet_max) {
    // The recharge continues on the same clock, so a delay of 0.2 and a recharge of 1 let the next
    // shot go 1.2 seconds after the last.
    if (current_time < time_delay + time_recharge) {
      current_time += dt;
      return;
    }
    current_bullet = 0;
  }
  if (isAutoFire) {
    current_time = 0;
    // Aiming comes before the shot so that an arrow flies at the bone's present position.
    CheckAutoAim();
    StartRoutine(SpawnProjectile(0, {}));
    current_bullet += 1;
  } else {
    // Reached on each idle frame; both helpers act only on a change, so repeating the call costs
    // little.
    SetShown(highlightMuzzle.Get(), false);
    SetAnimatorFire(false);
  }
}

// ---- requests

void ProjectilesAction::HandleSingleClick(float delayAction, std::function<void()> onComplete) {
  ShootOnce(delayAction, std::move(onComplete));
}

void ProjectilesAction::ShootOnce(float timeDelay, std::function<void()> onShotDone) {
  // Goes through the property, so with auto_aim on the weapon stays automatic and this shot
  // carries the reduced automatic damage.
  IsAutoFire = false;
  StartRoutine(SpawnProjectile(timeDelay, std::move(onShotDone)));
}

void ProjectilesAction::SetAutoAim() {
  // The flag must flip before the assignment, because the property combines it with the value; in
  // the other order, switching off would leave automatic fire on.
  auto_aim = !auto_aim;
  IsAutoFire = auto_aim;
}

void ProjectilesAction::SetAutoFireWhenEquip(bool isFire) {
  // Writes the plain flag instead of the property, so auto_aim is not consulted and the muzzle
  // effect is not touched.
  isAutoFire = isFire;
  random_pos_muzzle = isFire;
}

void ProjectilesAction::SetTakeOffEquip() {
  // Firing leaves at least the rotation frozen, so the body is released here when the weapon is
  // taken off.
  if (Engine::RigidBody* body = rigidbodyItem.Get()) body->SetConstraints(RigidbodyConstraints::None);
  isAutoFire = false;
  random_pos_muzzle = false;
}

// ---- properties

void ProjectilesAction::SetDefaultProperty() {
  // An existing property component is reused and one is added only if there is none, so a second
  // call does not stack them.
  if (!itemProperty) {
    itemProperty = gameObject()->GetComponent<Orvik::Data::ItemProperty>();
    if (!itemProperty) itemProperty = gameObject()->AddComponent<Orvik::Data::ItemProperty>();
  }
  itemProperty->SetSizeDefault(1);
  if (Engine::RigidBody* body = rigidbodyItem.Get()) itemProperty->SetWeightDefault(body->mass());
  itemProperty->SetBulletSizeDefault(1);
  itemProperty->SetBulletSpeedDefault(speed_projectile);
  // The callback holds a reference that can turn empty rather than a bare `this`, since the
  // property component may call it after the weapon is gone.
  itemProperty->onValueChange = [self = Engine::Ref<ProjectilesAction>(this)](Type_Change type, float value,
                                                                             float percent) {
    if (ProjectilesAction* gun = self.Get()) gun->OnPropertyChange(type, value, percent);
  };
}

void ProjectilesAction::OnPropertyChange(Type_Change type_Change, float value, float) {
  Orvik::Data::ItemProperty* p = itemProperty.Get();
  switch (type_Change) {
    case Type_Change::Size:
      if (p) p->size_value = value;
      // The value replaces the scale on all three axes; it does not multiply the scale the weapon
      // had.
      transform().SetLocalScale(Vector3(value));
      break;
    case Type_Change::Weight:
      if (p) p->weight_value = value;
      if (Engine::RigidBody* body = rigidbodyItem.Get()) body->SetMass(value);
      break;
    case Type_Change::Bullet_size:
      // Only stored here; SpawnBullet reads it for the next projectile, so those already flying
      // keep their size.
      if (p) p->bullet_size_value = value;
      break;
    case Type_Change::Bullet_speed:
      if (p) p->bullet_speed_value = value;
      // Speed enters the launch force squared, so doubling it makes the force four times as large.
      speed_projectile = value;
      break;
    case Type_Change::None:
      break;
  }
}

Vector3 ProjectilesAction::GetMuzzlePos() const {
  const GameObject* m = muzzle.Get();
  return m ? m->transform().position() : transform().position();
}

float ProjectilesAction::CalculateForceProjectile() {
  // The correction is written back to the field, so later aiming also uses a range of 1.
  if (hit_range <= 0) hit_range = 1;
  // Kinetic energy divided by distance: mass 1, speed 20 and range 10 give 0.5 * 400 / 10 = 20.
  return projectile_mass * 0.5f * speed_projectile * speed_projectile / hit_range;
}

// The speed the launch force gives a projectile of `projectile_mass` in `forceMode`, along the
// sight line lifted by `angle` degrees.
Vector3 ProjectilesAction::AngledLaunchVelocity(const Vector3& forward, float force, float angle) const {
  // A floor on the mass keeps the divisions below finite when it is set to zero.
  const float mass = std::max(projectile_mass, 1e-4f);
  const float step = Engine::Time::fixedDeltaTime;
  float speed = force;
  // Mirrors how each mode turns force into speed over one physics step: force 20, mass 0.5 and a
  // 0.02 s step give 0.8 for Force, 0.4 for Acceleration, 40 for Impulse and 20 for
  // VelocityChange.
  switch (forceMode) {
    case Engine::ForceMode::Force: speed = force * step / mass; break;
    case Engine::ForceMode::Acceleration: speed = force * step; break;
    case Engine::ForceMode::Impulse: speed = force / mass; break;
    case Engine::ForceMode::VelocityChange: break;
  }
  const Vector3 flat(forward.x, 0, forward.z);
  const float flatLen = glm::length(flat);
  // Looking straight up or down leaves no level direction, so +Z is used.
  const Vector3 heading = flatLen > 1e-5f ? flat / flatLen : Vector3(0, 0, 1);
  // The lift is added to the pitch the sight line already has: a level line along X lifted by 30
  // degrees at speed 10 gives about (8.66, 5, 0).
  const float pitch = std::atan2(forward.y, flatLen) + glm::radians(angle);
  return speed * (heading * std::cos(pitch) + Vector3(0, 1, 0) * std::sin(pitch));
}

// ---- aiming

void ProjectilesAction::CheckAutoAim() {
  if (!auto_aim) return;
  DraggerItem* item = draggerItem.Get();
  const Vector3 here = transform().position();
  Orvik::Controller::RagdollController* doll = Orvik::Controller::RagdollController::GetNearest(here, true);
  ActionDragDoll* posture = doll ? doll->gameObject()->GetComponentInChildren<ActionDragDoll>(true) : nullptr;
  GameObject* bone = posture ? posture->GetBoneAliveNearest(here) : nullptr;
  if (bone) {
    boneAim = bone;
    posTarget = bone->transform().position();
    if (item) item->OnStartLookUp(bone);
    return;
  }
  // With a doll but no usable bone the target is cleared, and an arrow shot then does nothing.
  // With no doll at all the last target is kept.
  if (doll) posTarget.reset();
  boneAim.Reset();
  if (item) item->isStartLookup = false;
}

// ---- shooting

Engine::Routine ProjectilesAction::SpawnProjectile(float delay, std::function<void()> onShotDone) {
  // Both waits come before anything is shown or frozen. The second applies only to weapons with a
  // reload marker, which disappears as the shot goes off.
  if (delay > 0) co_await Engine::WaitForSeconds(delay);
  if (bulletReload && time_reload_bullet > 0) co_await Engine::WaitForSeconds(time_reload_bullet);
  if (GameObject* marker = bulletReload.Get(); marker && marker->activeSelf()) marker->SetActive(false);
  SetShown(highlightMuzzle.Get(), true);
  SetAnimatorFire(true);
  SetFreezeRotate(true);

  // Read after the waits, so the mode at the moment of firing decides. A damage of 10 becomes 7 in
  // automatic fire, and 4.9 per pellet of an automatic spread.
  const float a = isAutoFire ? kAutoFireDamage : 1.0f;
  multiDamageWhenAutoFire = a;
  if (number_bullet_spawn == 1) {
    StartRoutine(SpawnBullet(GetMuzzlePos(), damage * a));
  } else if (number_bullet_spawn > 1) {
    GameObject* m = muzzle.Get();
    // The muzzle's local position is relative to its parent, so the scattered point has to be
    // converted through the parent's frame. Without one, the weapon's own transform is used.
    Engine::Transform* frame = m && m->parent() ? &m->parent()->transform() : nullptr;
    for (int i = 0; i < number_bullet_spawn; ++i) {
      const float r1 = Engine::Random::Range(-1.0f, 1.0f);
      const float r2 = Engine::Random::Range(-1.0f, 1.0f);
      const Vector3 local = (m ? m->transform().localPosition() : Vector3(0)) + Vector3(r1, r2, 0);
      const Vector3 start = frame ? frame->TransformPoint(local) : transform().TransformPoint(local);
      StartRoutine(SpawnBullet(start, damage * a * kPelletDamage));
    }
  }
  // Reached even if no projectile comes of the shot, so the count, effects, shell and sound do not
  // depend on a hit point being found.
  ++shotCount_;
  SpawnFX();
  SpawnCartouche();
  PlaySoundShoot();
  // Automatic fire skips this and keeps the body frozen and the animator running between shots.
  if (!isAutoFire) {
    SetFreezeRotate(false);
    DelayTurnOffFxMuzzle(kLingerAfterShot);
    SetAnimatorFire(false);
  }
  // Tells the caller that the shot was started; the projectiles themselves are launched only at
  // the end of the frame.
  if (onShotDone) onShotDone();
}

// Both parameters are taken by value, because the routine outlives the caller's variables once it
// waits.
Engine::Routine ProjectilesAction::SpawnBullet(Vector3 muzzlePos, float shotDamage) {
  if (projectiles_Type == Projectiles_Type::Yondu_arrow) {
    // The arrow is an object the weapon already has, not a new copy, and it needs a target from
    // CheckAutoAim or another source.
    if (!posTarget) co_return;
    GameObject* arrow = projectileObject.Get();
    auto* yondu = arrow ? arrow->GetComponent<Orvik::Data::YonduProjectile>() : nullptr;
    if (!yondu) co_return;
    yondu->SetFirearm(this);
    yondu->SetDataOnFire(projectiles_Type, projectile_mass, shotDamage, Vector3(0), forceMode);
    if (GameObject* container = Orvik::Utils::SandboxScene::Container()) arrow->SetParent(container, true);
    else arrow->SetParent(nullptr, true);
    // Copied before the wait, as posTarget may change or be cleared meanwhile.
    const Vector3 target = *posTarget;
    Engine::Ref<Orvik::Data::YonduProjectile> held(yondu);
    co_await Engine::WaitForEndOfFrame();
    if (auto* y = held.Get()) y->SetTarget(target);
    co_return;
  }

  if (templateProjectile.empty()) co_return;
  // Pellets start at the muzzle itself; muzzlePos only shifts the point aimed at. A sideways
  // offset of 1 at a hit_range of 10 turns the pellet by about 5.7 degrees.
  const Vector3 origin = GetMuzzlePos();
  const Vector3 forward = muzzle ? muzzle->transform().forward() : transform().forward();
  Vector3 aim = muzzlePos + forward * hit_range;
  if (random_pos_muzzle) aim += Engine::Random::insideUnitSphere() * radius_random_muzzle;

  // The sight line may leave through the weapon's own colliders, and the finger's anchor sits on
  // the weapon; neither is what it aims at (nor is anything on the layer rays ignore).
  const Vector3 dir = aim - origin;
  if (glm::dot(dir, dir) < 1e-12f) co_return;
  // The whole item counts as self, so hits on the body's object or its children are passed over.
  const GameObject* self = rigidbodyItem ? rigidbodyItem->gameObject() : gameObject();
  bool found = false;
  Vector3 hitPoint{0};
  for (const Engine::RaycastHit& hit :
       Engine::Physics::RaycastAll(origin, dir, Engine::Physics::Infinity,
                                   Engine::Physics::AllLayers & ~Orvik::Utils::LayerGame::Mask(Orvik::Utils::LayerGame::Ignore_raycast),
                                   Engine::QueryTriggerInteraction::Ignore)) {
    const GameObject* o = hit.collider ? hit.collider->gameObject() : nullptr;
    if (o && self && (o == self || o->IsChildOf(self))) continue;
    hitPoint = hit.point;
    found = true;
    break;
  }
  // With nothing solid along the line, no projectile is created.
  if (!found) co_return;

  // A projectile that is not Expendable is spared, so the list can go beyond max_projectiles while
  // several are busy.
  MakeRoom(projectiles_, max_projectiles, [](GameObject& o) {
    const auto* p = o.GetComponent<Orvik::Data::ProjectileData>();
    return !p || p->Expendable();
  });
  GameObject* container = Orvik::Utils::SandboxScene::Container();
  GameObject* shot = Engine::Templates::Instantiate(templateProjectile, container, origin, Engine::Quaternion(1, 0, 0, 0));
  if (!shot) co_return;
  shot->SetActive(true);
  if (const Orvik::Data::ItemProperty* p = itemProperty.Get())
    shot->transform().SetLocalScale(shot->transform().localScale() * p->bullet_size_value);
  // Looking at its own position would give no direction, so a hit right at the muzzle keeps the
  // identity rotation.
  if (glm::distance(hitPoint, origin) > 1e-5f) shot->transform().LookAt(hitPoint);
  projectiles_.push_back(shot);

  // The new object may be destroyed during the wait, so it is held by reference and looked up
  // again before launch.
  Engine::Ref<GameObject> held(shot);
  co_await Engine::WaitForEndOfFrame();
  GameObject* s = held.Get();
  auto* data = s ? s->GetComponent<Orvik::Data::ProjectileData>() : nullptr;
  if (!data) co_return;
  data->life = projectile_life;
  // Computed after the wait, so a speed change made in the same frame still counts.
  const float force = CalculateForceProjectile();
  data->SetFirearm(this);
  if (bulletHasAngle) {
    const Vector3 vo = AngledLaunchVelocity(s->transform().forward(), force, data->bulletAngle);
    data->SetDataOnFireAngleBullet(projectiles_Type, projectile_mass, shotDamage, s->transform().forward() * force,
                                   forceMode, vo);
  } else {
    data->SetDataOnFire(projectiles_Type, projectile_mass, shotDamage, s->transform().forward() * force, forceMode);
  }
}

void ProjectilesAction::SpawnCartouche() {
  GameObject* drop = dropCartouche.Get();
  if (!drop || templateCartouche.empty()) return;
  // Space is made before creation, so the new shell is not among those removed. Shells also expire
  // by themselves after cartouche_life.
  MakeRoom(cartouches_, max_cartouches);
  GameObject* shell = Engine::Templates::Instantiate(templateCartouche, Orvik::Utils::SandboxScene::Container(),
                                                     drop->transform().position(), drop->transform().rotation());
  if (!shell) return;
  cartouches_.push_back(shell);
  Engine::World::Destroy(shell, cartouche_life);
  if (auto* body = shell->GetComponent<Engine::RigidBody>())
    body->AddForce(shell->transform().forward() * speed_drop_cartouche, Engine::ForceMode::Impulse);
}

void ProjectilesAction::SpawnFX() {
  if (templateParticleMuzzle.empty()) return;
  GameObject* m = muzzle.Get();
  const Engine::Quaternion turn =
      (m ? m->transform().rotation() : transform().rotation()) * Engine::Euler(muzzleParticleEuler);
  switch (projectiles_Type) {
    case Projectiles_Type::Bullet:
    case Projectiles_Type::Bound: {
      MakeRoom(muzzleFx_, max_muzzle_fx);
      GameObject* fx = Engine::Templates::Instantiate(templateParticleMuzzle, Orvik::Utils::SandboxScene::Container(),
                                                      GetMuzzlePos(), turn);
      if (!fx) return;
      muzzleFx_.push_back(fx);
      Engine::World::Destroy(fx, muzzle_fx_life);
      break;
    }
    case Projectiles_Type::Flame:
    case Projectiles_Type::Acid: {
      // Flame and acid keep a single lasting effect under the muzzle, created on first use and
      // switched on again later; bullets get a fresh, short-lived one per shot.
      if (!fxMuzzleParticle) {
        GameObject* fx = Engine::Templates::Instantiate(templateParticleMuzzle, m ? m : gameObject());
        if (!fx) return;
        fx->transform().SetLocalPosition(Vector3(0));
        fxMuzzleParticle = fx;
      }
      fxMuzzleParticle->transform().SetRotation(turn);
      fxMuzzleParticle->SetActive(true);
      break;
    }
    default:
      break;
  }
}

void ProjectilesAction::SetFreezeRotate(bool is_freeze) {
  Engine::RigidBody* body = rigidbodyItem.Get();
  if (!body) return;
  // False does not free the body: rotation stays frozen until SetTakeOffEquip clears the
  // constraints.
  body->SetConstraints(is_freeze ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::FreezeRotation);
}

void ProjectilesAction::DelayTurnOffFxMuzzle(float delay) {
  Invoke("DelayTurnOffFxMuzzle", delay, [this] {
    // Checked when the delay ends, because automatic fire may have started since and needs the
    // effect.
    if (isAutoFire) return;
    SetShown(fxMuzzleParticle.Get(), false);
    SetShown(highlightMuzzle.Get(), false);
  });
}

void ProjectilesAction::PlaySoundShoot() {
  if (!clipShoot) return;
  if (Orvik::GameAudio* audio = Orvik::GameAudio::Get())
    audio->PlaySFX(gameObject()->name() + "_shoot", clipShoot, kShotVolume, true, false);
}

// ---- helpers

void ProjectilesAction::MakeRoom(std::deque<Engine::Ref<GameObject>>& list, int cap,
                                 const std::function<bool(GameObject&)>& expendable) {
  // Dead and dying entries go first, so they do not cost a live object its place.
  std::erase_if(list, [](const Engine::Ref<GameObject>& r) { return !r || r->isPendingDestroy(); });
  auto it = list.begin();
  while (it != list.end() && static_cast<int>(list.size()) >= std::max(cap, 1)) {
    GameObject* o = it->Get();
    // Busy entries are stepped over: with a cap of 3 and a busy oldest of three, the second oldest
    // is destroyed. If none may go, the loop ends at the list's end and the cap is exceeded.
    if (expendable && o && !expendable(*o)) {
      ++it;
      continue;
    }
    if (o) Engine::World::Destroy(o);
    it = list.erase(it);
  }
}

int ProjectilesAction::Alive(const std::deque<Engine::Ref<GameObject>>& list) {
  return static_cast<int>(
      std::count_if(list.begin(), list.end(), [](const auto& r) { return r && !r->isPendingDestroy(); }));
}

void ProjectilesAction::SetShown(GameObject* o, bool shown) {
  // Accepts null, which lets callers pass optional parts unchecked, and touches the object only
  // when its state differs.
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

void ProjectilesAction::SetAnimatorFire(bool on) {
  if (Engine::Animator* a = animatorFire.Get(); a && a->enabled() != on) a->SetEnabled(on);
}

}  // namespace Orvik::Action
