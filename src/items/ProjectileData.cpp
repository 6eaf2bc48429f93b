/*
 * Carries a projectile from launch to its end. SetDataOnFire prepares the body and starts the
 * sweep; from then on the trigger callback and the per-step sweep both feed OnTriggerEntered, with
 * struck_ keeping a limb or item from being hit twice. Limbs go to the doll's damage receiver,
 * items may explode, and other surfaces get an effect chosen by tag. Solid collisions take their
 * own path to the same effect code. A first hit on a limb or a solid surface shortens the
 * remaining life, which Update counts down.
 */
#include "items/ProjectileData.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "audio/GameAudio.h"
#include "common/LayerGame.h"
#include "common/SandboxScene.h"
#include "common/TagGame.h"
#include "common/vDamage.h"
#include "destruction/VoxelDestructAction.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "items/ProjectilesAction.h"
#if __has_include("items/ExplosiveAction.h")
#include "items/ExplosiveAction.h"
#define ORVIK_HAS_EXPLOSIVES 1
#endif
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Data {

ORVIK_REGISTER_COMPONENT(ProjectileData)

using Engine::Collider;
using Engine::GameObject;
using Engine::Vector3;
using Orvik::Utils::LayerGame;
using Orvik::Utils::TagGame;

namespace {
constexpr float kBulletForce = 4;
constexpr float kBulletUpwards = 1;
constexpr float kImpactLife = 2;
constexpr float kImpactVolume = 0.7f;
// Vectors no longer than this count as having no direction.
constexpr float kStill = 0.00001f;
constexpr float kSpentLinger = 0.3f;

// Hit effects alive now, oldest first, over every projectile (they outlive the projectile).
std::deque<Engine::Ref<GameObject>>& Impacts() {
  // Built on the first call and shared by all projectiles, which is what makes the cap in
  // CreateHitImpact a global one.
  static std::deque<Engine::Ref<GameObject>> impacts;
  return impacts;
}

Vector3 UnitOr0(const Vector3& v) {
  const float len = glm::length(v);
  return len > kStill ? v / len : Vector3(0);
}
}  // namespace

void ProjectileData::Awake() { FindOwnParts(); }

// Fills only the references that are still empty, so parts assigned beforehand are kept and
// calling it again at launch does no harm.
void ProjectileData::FindOwnParts() {
  if (!rigidbodyProjectile) rigidbodyProjectile = gameObject()->GetComponent<Engine::RigidBody>();
  if (!voxelDestructAction) voxelDestructAction = gameObject()->GetComponent<Orvik::Action::VoxelDestructAction>();
  if (!colliderTrigger) {
    for (Collider* c : gameObject()->GetComponents<Collider>())
      if (c->isTrigger()) {
        colliderTrigger = c;
        break;
      }
  }
}

// ---- launch

void ProjectileData::SetDataOnFire(Projectiles_Type type, float mass, float damage, const Vector3& forceAdd,
                                   Engine::ForceMode forceMode) {
  FindOwnParts();
  projectiles_Type = type;
  if (auto* v = voxelDestructAction.Get()) v->damage_action = damage;
  if (Engine::RigidBody* body = rigidbodyProjectile.Get()) {
    // Order matters here: old motion is cleared before the force is added, and the mass is set
    // first because Force and Impulse modes divide by it.
    body->SetKinematic(false);
    // Placed at the muzzle while kinematic, it would keep the speed of that jump as its own.
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    body->SetMass(mass);
    body->AddForce(forceAdd, forceMode);
  }
  if (Collider* c = colliderTrigger.Get()) c->SetEnabled(true);
  BeginSweep();
}

// Angled shots take `vo` as the launch velocity itself (the weapon lifts its sight line by
// `bulletAngle` and scales it to the shot's speed), so the flight is the ballistic curve that
// calPosInTime predicts from the same `vo`.
void ProjectileData::SetDataOnFireAngleBullet(Projectiles_Type type, float mass, float damage, const Vector3&,
                                              Engine::ForceMode, const Vector3& vo) {
  // The base launch runs with a zero force, so mass, damage, trigger and sweep are set up as usual
  // and `vo` alone decides the speed.
  SetDataOnFire(type, mass, damage, Vector3(0), Engine::ForceMode::VelocityChange);
  if (Engine::RigidBody* body = rigidbodyProjectile.Get()) body->SetVelocity(vo);
  // A zero velocity gives no direction to look along, so the rotation is then left as it was.
  if (glm::dot(vo, vo) > 1e-8f) transform().SetRotation(Engine::LookRotation(vo));
}

Vector3 ProjectileData::calPosInTime(const Vector3& vo, float time, const Vector3& muzzle) {
  // With gravity 10 downward, vo (10, 5, 0) thrown from the origin is at (10, 0, 0) after 1
  // second: 5 up from the throw, 5 down from the fall.
  Vector3 p = muzzle + vo * time;
  p.y -= 0.5f * std::abs(Engine::Physics::gravity().y) * time * time;
  return p;
}

// Starts the sweep at the launch point, so the jump to the muzzle is not checked as flight. The
// zero heading leaves the first step with only the swept segment.
void ProjectileData::BeginSweep() {
  launched_ = true;
  heading_ = Vector3(0);
  hasLastPosition_ = true;
  lastPosition_ = rigidbodyProjectile ? rigidbodyProjectile->position() : transform().position();
}

bool ProjectileData::Age() {
  // Time spent while not Expendable is not added to age_, so the life resumes where it stopped. A
  // life of 0 or less never runs out.
  if (!launched_ || life <= 0 || !Expendable()) return false;
  age_ += Engine::Time::deltaTime();
  if (age_ < life) return false;
  Engine::World::Destroy(gameObject());
  return true;
}

void ProjectileData::Update() { Age(); }

// The step just taken may have carried the projectile across a limb or a touchy item without
// the trigger ever overlapping it, or bounced it off one within the step (a continuous-detection
// hit leaves no contact behind once the projectile has left): both the segment it swept and the
// one it was heading along are checked.
void ProjectileData::FixedUpdate() {
  Engine::RigidBody* body = rigidbodyProjectile.Get();
  // lastPosition_ and heading_ stand still while the body is kinematic; BeginSweep sets both
  // afresh at launch.
  if (!launched_ || !body || body->isKinematic()) return;
  SweepTo(body->position());
  // Stored after the sweep, for use in the next step: at speed 50 and a 0.02 s step the heading
  // reaches 1 unit ahead of the position just recorded.
  heading_ = body->velocity() * Engine::Time::fixedDeltaTime;
}

void ProjectileData::SweepTo(const Vector3& now) {
  if (hasLastPosition_) {
    Sweep(lastPosition_, now - lastPosition_);
    // Both rays start at the old position. If the projectile bounced back after 0.3 of a 1 unit
    // step, the swept segment may miss what it hit, while the heading ray still crosses it.
    if (glm::dot(heading_, heading_) > 1e-8f) Sweep(lastPosition_, heading_);
  }
  lastPosition_ = now;
  hasLastPosition_ = true;
}

// Looks only at solid colliders on the limb and item layers, and counts on the hits coming nearest
// first.
void ProjectileData::Sweep(const Vector3& from, const Vector3& d) {
  const float len = glm::length(d);
  if (len <= 1e-4f) return;
  const uint32_t mask = Engine::Physics::LayerMask({LayerGame::Ragdoll_path, LayerGame::Item});
  for (const Engine::RaycastHit& hit :
       Engine::Physics::RaycastAll(from, d, len, mask, Engine::QueryTriggerInteraction::Ignore)) {
    // A hit may already have doomed this projectile, and then it must strike nothing more.
    if (!hit.collider || isPendingDestroy()) break;
    // Own parts and the weapon do not block the ray; the search goes on behind them.
    if (IsOwnSide(*hit.collider)) continue;
    // A collider struck earlier does no new damage but still ends the search, so it shields what
    // lies behind it.
    if (FirstMeeting(*hit.collider)) OnTriggerEntered(*hit.collider);
    // The first limb or item in the way takes the shot.
    break;
  }
}

// ---- hits

bool ProjectileData::FirstMeeting(Collider& other) {
  // References to destroyed colliders are dropped first, which keeps the list short over a long
  // life.
  std::erase_if(struck_, [](const Engine::Ref<Collider>& c) { return !c; });
  // Compared by collider, not by doll, so two limbs of one doll are two separate hits.
  for (const auto& c : struck_)
    if (c.Get() == &other) return false;
  struck_.emplace_back(&other);
  return true;
}

bool ProjectileData::IsOwnSide(const Collider& other) const {
  const GameObject* o = other.gameObject();
  // A collider without an object counts as own, which lets OnTriggerEnter read the layer
  // afterwards without a null check.
  if (!o || o == gameObject() || o->IsChildOf(gameObject())) return true;
  const Orvik::Action::ProjectilesAction* weapon = firearm.Get();
  // The weapon is taken from its rigid body's object, so colliders anywhere under that item are
  // covered, not just those under the firing component.
  const GameObject* gun = weapon && weapon->rigidbodyItem ? weapon->rigidbodyItem->gameObject() : nullptr;
  return gun && (o == gun || o->IsChildOf(gun));
}

void ProjectileData::OnTriggerEnter(Collider& other) {
  if (IsOwnSide(other)) return;
  const int layer = other.gameObject()->layer();
  // Limbs and touchy items are struck once, whether the trigger or the swept check saw them first.
  if ((layer == LayerGame::Ragdoll_path || layer == LayerGame::Item) && !FirstMeeting(other)) return;
  OnTriggerEntered(other);
}

void ProjectileData::OnTriggerEntered(Collider& other) {
  GameObject* object = other.gameObject();
  if (!object) return;
  const int layer = object->layer();
  // Limbs and items return early and so get no tag-based impact effect from this path.
  if (layer == LayerGame::Ragdoll_path) {
    HitRagdoll(other);
    return;
  }
  if (layer == LayerGame::Item) {
    SetOffExplosive(*object);
    return;
  }
  // Without a body the direction is zero, and CreateHitImpact then uses an unturned effect.
  const Vector3 velocity = rigidbodyProjectile ? rigidbodyProjectile->velocity() : Vector3(0);
  CreateHitImpact(object->tag(), other.ClosestPointOnBounds(transform().position()), UnitOr0(velocity));
}

// Explosives that go off when struck (spread `near`) do; others take the shot as any item would.
void ProjectileData::SetOffExplosive([[maybe_unused]] GameObject& item) {
#ifdef ORVIK_HAS_EXPLOSIVES
  // Searched upward because the collider struck may sit on a child of the explosive.
  auto* bomb = item.GetComponentInParent<Orvik::Action::ExplosiveAction>();
  if (bomb && bomb->explosiveSpread == Orvik::Action::ExplosiveSpread::near) bomb->ActiveExplosion();
#endif
}

// Spent on its first hit: what is left of its flight only clutters the floor. Bouncing balls
// live their whole life; that is what they are for.
void ProjectileData::Spend() {
  // Taking the minimum means later hits cannot prolong the flight: with life 5, a hit at age 1.2
  // sets it to 1.5, and another at 1.4 leaves it at 1.5. Projectiles without a life limit are not
  // shortened.
  if (launched_ && life > 0 && projectiles_Type != Projectiles_Type::Bound) life = std::min(life, age_ + kSpentLinger);
}

void ProjectileData::HitRagdoll(Collider& other) {
  // Called before the early returns, so a limb hit uses up the projectile even when no damage can
  // be delivered.
  Spend();
  const Orvik::Action::VoxelDestructAction* destruct = voxelDestructAction.Get();
  if (!destruct) return;
  Orvik::Action::vDamage damage;
  damage.damageValue = destruct->damage_action;
  damage.damageValuePerSec = damage_per_sec;
  damage.hitPosition = other.ClosestPointOnBounds(transform().position());
  damage.posSender = transform().position();
  damage.sender = gameObject();

  // The route to the receiver is collider, limb reporter above it, DraggerDoll on the reporter's
  // object, then its parent doll; a gap anywhere ends the hit without damage.
  auto* reporter = other.gameObject()->GetComponentInParent<Engine::LimbContactReporter>();
  if (!reporter) return;
  auto* bone = reporter->gameObject()->GetComponent<Orvik::Action::DraggerDoll>();
  Orvik::Action::ActionDragDoll* parent = bone ? bone->Parent.Get() : nullptr;
  Orvik::Action::Receiver::ActionRagdollDamageReciver* receiver = parent ? parent->damageReciver.Get() : nullptr;
  if (!receiver) return;
  // The projectile's own material wins; the shared one for its type is looked up only when none is
  // set, and only for flame and acid.
  auto status = [&] {
    Engine::MaterialPtr m = materialEffect;
    return m ? m : Orvik::Utils::SandboxScene::StatusMaterial(projectiles_Type);
  };
  switch (projectiles_Type) {
    case Projectiles_Type::Flame:
      receiver->RagdAnim_OnReciveDamageFlame(*reporter, damage, status(), static_cast<int>(projectiles_Type));
      break;
    case Projectiles_Type::Acid:
      receiver->RagdAnim_OnReciveDamageAcid(*reporter, damage, status(), static_cast<int>(projectiles_Type));
      break;
    case Projectiles_Type::Bullet:
      damage.damageType.clear();
      receiver->RagdAnim_OnReciveDamageExplosive(*reporter, damage, kBulletForce, kBulletUpwards);
      break;
    case Projectiles_Type::Yondu_arrow:
      damage.damageType.clear();
      receiver->RagdAnim_OnReciveDamageArrow(*reporter, damage, kBulletForce, kBulletUpwards, false);
      break;
    // The remaining types deal no damage here, though Spend has already run for them.
    default:
      break;
  }
}

void ProjectileData::OnCollisionEnter(const Engine::Collision& collision) {
  // Projectiles that touch one another neither spend themselves nor leave effects.
  if (!collision.gameObject || collision.gameObject->CompareTag(TagGame::Bullet)) return;
  if (projectiles_Type == Projectiles_Type::Bound) return;
  Spend();
  // A collision may arrive without contact points; the projectile's own position then stands in.
  const Vector3 point = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
  CreateHitImpact(collision.gameObject->tag(), point, UnitOr0(collision.relativeVelocity));
}

const HitImpactAction* ProjectileData::GetHitImpact(const std::string& tag) const {
  // The first record with the tag wins, so a later duplicate has no effect. An unknown tag gives
  // null, and the hit then shows and plays nothing.
  for (const HitImpactAction& h : hitImpactActions)
    if (h.tag == tag) return &h;
  return nullptr;
}

void ProjectileData::CreateHitImpact(const std::string& otherTag, const Vector3& pos, const Vector3& normalize) {
  const HitImpactAction* record = GetHitImpact(otherTag);
  if (!record) return;
  hitImpact = record->impactFx;
  if (!record->impactFx.empty()) {
    auto& impacts = Impacts();
    std::erase_if(impacts, [](const Engine::Ref<GameObject>& r) { return !r || r->isPendingDestroy(); });
    // Makes room before the new effect is added: with a cap of 32 and 32 alive, the oldest goes. A
    // cap below 1 is treated as 1, so the newest effect can still appear.
    while (!impacts.empty() && static_cast<int>(impacts.size()) >= std::max(max_hit_impacts, 1)) {
      if (GameObject* oldest = impacts.front().Get()) Engine::World::Destroy(oldest);
      impacts.pop_front();
    }
    // The effect faces back against the given direction; a zero vector has none, so it keeps the
    // identity rotation.
    const Engine::Quaternion turn =
        glm::dot(normalize, normalize) > 0 ? Engine::LookRotation(-normalize) : Engine::Quaternion(1, 0, 0, 0);
    if (GameObject* fx = Engine::Templates::Instantiate(record->impactFx, Orvik::Utils::SandboxScene::Container(), pos,
                                                        turn)) {
      impacts.emplace_back(fx);
      Engine::World::Destroy(fx, kImpactLife);
    }
  }
  // Independent of the effect above, so a record with only a clip still makes its sound.
  if (record->clip) {
    if (Orvik::GameAudio* audio = Orvik::GameAudio::Get())
      audio->PlaySFX("impact_" + gameObject()->name(), record->clip, kImpactVolume, true, false);
  }
}

int ProjectileData::HitImpactsAlive() {
  // Counts without pruning; dead entries stay in the list until the next effect is created.
  auto& impacts = Impacts();
  return static_cast<int>(std::count_if(impacts.begin(), impacts.end(),
                                        [](const auto& r) { return r && !r->isPendingDestroy(); }));
}

}  // namespace Orvik::Data
