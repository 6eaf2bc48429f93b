/*
 * Carries an explosive from its trigger to its removal. Depending on method, a contact, a volume
 * entry, creation or ActiveExplosion leads straight to Explode or goes through the StartTimer
 * routine, which ends in Explode. Explode damages the overlapped colliders nearest first, raises
 * the bound handlers and then the listeners, and schedules ApplyExplosionForce and, if wanted,
 * DestroyBomb. Neighbouring explosives are set off from the push step, so a chain moves on one
 * force delay at a time. Spawned blast effects are kept in one list shared by all explosives.
 */
#include "items/ExplosiveAction.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "audio/GameAudio.h"
#include "common/GameEffectController.h"
#include "common/SandboxScene.h"
#include "common/TagGame.h"
#include "destruction/VoxelObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "items/DraggerItem.h"
#include "ragdoll/DraggerDoll.h"

namespace Orvik::Action {

using Engine::Collider;
using Engine::GameObject;
using Engine::RigidBody;
using Engine::Vector3;
using Utils::LayerGame;
using Utils::TagGame;

ORVIK_REGISTER_COMPONENT(ExplosiveAction)

namespace {
constexpr float kSoundVolume = 0.7f;
constexpr float kNormalEpsilon = 0.00001f;
}  // namespace

// ---- triggers

void ExplosiveAction::Start() {
  if (method == ExplosiveMethod::timer) BeginTimer();
}

// An object tagged None_collision sets nothing off, whether it touches the explosive or enters its
// volume.
bool ExplosiveAction::TriggersOn(const GameObject& other) { return !other.CompareTag(TagGame::None_collision); }

void ExplosiveAction::OnCollisionEnter(const Engine::Collision& collision) {
  if (!collision.gameObject || !TriggersOn(*collision.gameObject)) return;
  if (method == ExplosiveMethod::collisionEnterTimer)
    BeginTimer();
  else if (method == ExplosiveMethod::collisionEnter)
    Explode();
}

void ExplosiveAction::OnTriggerEnter(Collider& other) {
  // Only bodies count: the floor or a wall the volume rests against never sets it off.
  RigidBody* body = other.attachedRigidbody();
  // The explosive's own body is skipped, so its own colliders cannot set it off through its
  // trigger volume.
  if (!body || body == GetComponent<RigidBody>() || !TriggersOn(*other.gameObject())) return;
  if (method == ExplosiveMethod::triggerEnterTime)
    BeginTimer();
  else if (method == ExplosiveMethod::triggerEnter)
    Explode();
}

void ExplosiveAction::SetCollisionEnterMethod() { method = ExplosiveMethod::collisionEnter; }
// The new time also applies to a countdown already running, because StartTimer compares against
// timeToExplode every frame.
void ExplosiveAction::SetCollisionEnterTimerMethod(int timer) {
  method = ExplosiveMethod::collisionEnterTimer;
  timeToExplode = static_cast<float>(timer);
}
void ExplosiveAction::SetRemoveMethod() { method = ExplosiveMethod::remote; }
void ExplosiveAction::SetRemoveTimerMethod(int timer) {
  method = ExplosiveMethod::remoteTimer;
  timeToExplode = static_cast<float>(timer);
}
// Only Start begins the countdown for this method, so it has to be chosen before Start runs; a
// later call changes the settings without starting anything.
void ExplosiveAction::SetTimerMethod(int timer) {
  method = ExplosiveMethod::timer;
  timeToExplode = static_cast<float>(timer);
}

void ExplosiveAction::ActiveExplosion() {
  // Keeps two explosives in reach of each other from setting each other off again and again.
  if (was_explosed) return;
  if (method == ExplosiveMethod::remoteTimer)
    BeginTimer();
  else if (method == ExplosiveMethod::remote)
    Explode();
}

// ---- the countdown

void ExplosiveAction::BeginTimer() {
  // The routine sets inTimer and does not clear it at the end, so further triggers neither restart
  // nor double a countdown.
  if (inTimer) return;
  StartRoutine(StartTimer());
}

Engine::Routine ExplosiveAction::StartTimer() {
  if (inTimer) co_return;
  if (GameAudio* audio = GameAudio::Get()) {
    audio->PlaySFX(CountChannel(), clipCountTime, kSoundVolume, true, false);
    audio->ReleaseChannel(CountChannel());
  }
  Raise(onInitTimer, 0);
  initTimerListeners.Invoke();
  inTimer = true;
  // Elapsed time is taken from a fixed start in double precision instead of being summed per
  // frame, so rounding errors do not build up.
  const double start = Engine::Time::time();
  float elapsed = 0;
  // The body runs at least once, so even a time of 0 waits for the end of a frame before the
  // blast. With normalizeTime and a time of 10, the value reported after 2.5 seconds is 0.25.
  do {
    co_await Engine::WaitForEndOfFrame();
    elapsed = static_cast<float>(Engine::Time::time() - start);
    const float value = normalizeTime && timeToExplode > 0 ? elapsed / timeToExplode : elapsed;
    Raise(onUpdateTimer, value);
    updateTimerListeners.Invoke(value);
  } while (elapsed < timeToExplode);
  // The routine ends with its component, so an explosive destroyed while counting stays quiet.
  const float last = normalizeTime ? 1.0f : timeToExplode;
  // The loop's last value can overshoot, such as 10.01 for a time of 10, so handlers and listeners
  // get the exact end value once before the blast.
  Raise(onUpdateTimer, last);
  updateTimerListeners.Invoke(last);
  Explode();
}

// ---- the blast

float ExplosiveAction::GetPercentageForce(float distance, float value) const {
  const float span = maxExplosionRadius - minExplosionRadius;
  // Equal radii would divide by zero below, so the falloff becomes a step: the full value up to
  // the inner radius and nothing beyond it.
  if (span <= 0) return distance <= minExplosionRadius ? value : 0.0f;
  // With radii 1 and 3, a distance of 2 gives 100 - 1 / 2 * 100 = 50 percent, so a force of 1500
  // becomes 750. The clamp holds distances inside the inner radius at 100 percent.
  const float percent = 100.0f - (std::min(distance, maxExplosionRadius) - minExplosionRadius) / span * 100.0f;
  return value * std::clamp(percent, 0.0f, 100.0f) * 0.01f;
}

float ExplosiveAction::Falloff(float distance) const {
  return distance <= minExplosionRadius ? 1.0f : GetPercentageForce(distance, 1.0f);
}

bool ExplosiveAction::CheckPathEffect(const std::string& id_doll, int max_path) {
  // The first bone of a doll passes whatever the limit is. With a limit of 8 the eighth call still
  // passes and the ninth fails.
  auto [it, first] = dictExplodeEffect.try_emplace(id_doll, 1);
  if (first) return true;
  return ++it->second <= max_path;
}

void ExplosiveAction::Explode() {
  // Set before any damage goes out, so an ActiveExplosion call that comes back to this object
  // during the blast does nothing.
  was_explosed = true;
  if (GameAudio* audio = GameAudio::Get()) audio->StopSoundFX(CountChannel());
  const int limit = Utils::SandboxScene::Crowded() ? kCrowdedPathEffect : max_path_effect;
  const Vector3 pos = transform().position();
  Engine::Ref<GameObject> self(gameObject());

  struct Target {
    // Kept as a handle, because the damage to one target may destroy the collider of a later one.
    Engine::Ref<Collider> collider;
    float distance;
  };
  std::vector<Target> targets;
  for (Collider* c : Engine::Physics::OverlapSphere(pos, maxExplosionRadius, applyDamageLayer,
                                                    Engine::QueryTriggerInteraction::Ignore))
    targets.push_back({c, glm::distance(pos, c->transform().position())});
  // Nearest first, so the limited number of bones per doll is spent on those closest to the blast.
  std::stable_sort(targets.begin(), targets.end(),
                   [](const Target& a, const Target& b) { return a.distance < b.distance; });

  for (const Target& t : targets) {
    Collider* col = t.collider.Get();
    if (!col || col->isPendingDestroy()) continue;
    GameObject* obj = col->gameObject();
    // Each target gets its own copy, so the scaling below carries over neither to the next target
    // nor into the damage field.
    vDamage hit(damage);
    if (!hit.sender) hit.sender = gameObject();
    hit.posSender = pos;
    hit.hitPosition = col->ClosestPointOnBounds(pos);
    hit.receiver = obj;
    // Measured to the nearest point of the collider's bounds, not to the origin used for sorting,
    // so a large object is judged by its near side.
    const float d = glm::distance(pos, hit.hitPosition);
    const float factor = Falloff(d);
    if (d > minExplosionRadius) hit.damageValue *= factor;
    // Beyond half the outer radius, 1.5 by default, the hit goes out with activeRagdoll off,
    // whatever the damage field says.
    if (d > maxExplosionRadius * 0.5f) hit.activeRagdoll = false;
    // Fractions are dropped: 25 at a factor of 0.5 is 12.5 and goes out as 12, and a value scaled
    // below 1 goes out as 0.
    hit.damageValue = std::trunc(hit.damageValue);
    const float force = d > minExplosionRadius ? explosionForce * factor : explosionForce;

    if (obj->layer() == LayerGame::Ragdoll_path) {
      auto* limb = obj->GetComponent<Engine::LimbContactReporter>();
      if (!limb) continue;
      auto* bone = limb->LimbComponent<DraggerDoll>();
      // Tested last, so only an object with both a limb reporter and a bone uses up one of its
      // doll's places.
      if (!bone || !CheckPathEffect(bone->ragdoll_id, limit)) continue;
      // Copying the record resets where the sender stood, so it is put back in the packet the
      // limb hands on by reference; the receiver pushes from there.
      std::any packet = hit;
      auto& sent = *std::any_cast<vDamage>(&packet);
      sent.posSender = hit.posSender;
      sent.hitReaction = hit.hitReaction;
      limb->ReportExplosion(packet, force, upwardsModifier);
    } else if (obj->parent() && obj->parent()->layer() == LayerGame::Item_destructible) {
      auto* model = obj->GetComponentInParent<VoxelDestruction::VoxelObject>();
      if (!model) continue;
      const Vector3 toward = pos - hit.hitPosition;
      const float len = glm::length(toward);
      // A hit point on the blast centre has no direction to normalise, so a zero normal is passed
      // on instead of dividing by zero.
      const Vector3 normal = len <= kNormalEpsilon ? Vector3(0) : toward / len;
      model->AddDestruction(hit.damageValue * 10, hit.hitPosition, normal);
    }
    // A receiver may have ended this explosive (a clear, a chain); nothing else is owed then.
    if (!self) return;
  }

  // With the default heightInAir of -3, a blast anywhere above y = -3 counts as in the air.
  if (pos.y > heightInAir)
    Raise(onExplodeOnAir, 0);
  else
    Raise(onExplode, 0);
  explodeListeners.Invoke();

  // The push comes after 0.05 seconds and the removal after 0.15, so DestroyBomb does not take the
  // object away before the push has read its position.
  Invoke("ApplyExplosionForce", kForceDelay, [this] { ApplyExplosionForce(); });
  if (auto_destroy_bomb) Invoke("DestroyBomb", kDestroyDelay, [this] { DestroyBomb(); });
  PlaySound();
}

void ExplosiveAction::ApplyExplosionForce() {
  if (!gameObject() || isPendingDestroy() || gameObject()->isPendingDestroy()) return;
  const Vector3 pos = transform().position();
  RigidBody* own = GetComponent<RigidBody>();
  std::vector<Engine::Ref<Collider>> found;
  for (Collider* c : Engine::Physics::OverlapSphere(pos, maxExplosionRadius, applyForceLayer,
                                                    Engine::QueryTriggerInteraction::Ignore))
    found.emplace_back(c);
  // A body made of several colliders is thrown once.
  std::unordered_set<const RigidBody*> thrown;
  std::vector<Engine::Ref<ExplosiveAction>> chained;
  for (const auto& ref : found) {
    Collider* col = ref.Get();
    if (!col) continue;
    GameObject* obj = col->gameObject();
    RigidBody* body = obj->GetComponent<RigidBody>();
    // A collider is passed over when its own object has no RigidBody, even if a parent has one.
    if (!body || !thrown.insert(body).second) continue;
    if (obj->CompareTag(TagGame::Item)) {
      auto* item = obj->GetComponent<DraggerItem>();
      if (!item || item->WasDragging()) continue;
      if (auto* other = obj->GetComponent<ExplosiveAction>(); other && other->explosiveSpread == ExplosiveSpread::near) {
        // Collected here and set off after the loop, so their blasts do not run while bodies are
        // still being pushed. They get no push themselves.
        chained.emplace_back(other);
        continue;
      }
    }
    // A doll's walking root and anything kinematic belong to their owners, never to a blast.
    if (body == own || body->isKinematic() || body->ignoresForces()) continue;
    const float d = glm::distance(pos, col->ClosestPointOnBounds(pos));
    const float force = d > minExplosionRadius ? explosionForce * Falloff(d) : explosionForce;
    Throw(*body, force);
  }
  for (const auto& ref : chained)
    if (ExplosiveAction* other = ref.Get(); other && other != this) other->ActiveExplosion();
}

void ExplosiveAction::Throw(RigidBody& body, float force) {
  // The speed the push would give the body at its centre, as the force mode turns it into one.
  const float mass = std::max(body.mass(), 1e-4f);
  float speed = force;
  switch (forceMode) {
    case Engine::ForceMode::Force: speed = force * Engine::Time::fixedDeltaTime / mass; break;
    case Engine::ForceMode::Acceleration: speed = force * Engine::Time::fixedDeltaTime; break;
    case Engine::ForceMode::Impulse: speed = force / mass; break;
    case Engine::ForceMode::VelocityChange: break;
  }
  // Speed grows in proportion to force in each mode, so one factor corrects both. In Force mode,
  // 1500 on a mass of 2 with a 0.02 second step gives 15; at the default cap of 12 the force is
  // scaled by 12 / 15 to 1200.
  if (speed > maxThrowSpeed && speed > 0) {
    force *= maxThrowSpeed / speed;
    speed = maxThrowSpeed;
  }
  // A small piece thrown fast would pass through a wall in one step: it is swept from now on.
  if (body.collisionDetectionMode() == Engine::CollisionDetectionMode::Discrete && !body.colliders().empty()) {
    // This ends up as the thinnest side of the body's thinnest collider. At speed 12 and a 0.02
    // second step the body moves 0.24, so a thickness below 0.48 switches it to swept detection.
    float size = std::numeric_limits<float>::max();
    for (const Collider* c : body.colliders()) size = std::min(size, 2 * glm::compMin(c->bounds().extents));
    if (speed * Engine::Time::fixedDeltaTime > 0.5f * size)
      body.SetCollisionDetectionMode(Engine::CollisionDetectionMode::ContinuousDynamic);
  }
  body.WakeUp();
  body.AddExplosionForce(force, transform().position(), maxExplosionRadius, upwardsModifier, forceMode);
}

void ExplosiveAction::DestroyBomb() { Engine::World::Destroy(gameObject()); }

void ExplosiveAction::PlaySound() {
  GameAudio* audio = GameAudio::Get();
  if (!audio) return;
  audio->PlaySFX(ExplodeChannel(), clipExplode, kSoundVolume, true, false);
  audio->ReleaseChannel(ExplodeChannel());
}

// ---- bound handlers

void ExplosiveAction::Raise(const std::vector<ExplosiveCall>& calls, float value) {
  for (const ExplosiveCall& c : calls) {
    GameObject* target = c.target.Get();
    switch (c.call) {
      case ExplosiveCallKind::ShowFxResetPos: ShowFxResetPos(target); break;
      case ExplosiveCallKind::ShowFxFixYPos: ShowFxFixYPos(target); break;
      case ExplosiveCallKind::RemoveParent: RemoveParent(); break;
      case ExplosiveCallKind::RemoveParentOfOther: RemoveParentOfOther(target); break;
      case ExplosiveCallKind::Effect: SpawnEffect(c); break;
      case ExplosiveCallKind::Show:
        if (target) target->SetActive(true);
        break;
      case ExplosiveCallKind::Hide:
        if (target) target->SetActive(false);
        break;
      case ExplosiveCallKind::Blink:
        // At rate 2, a value of 1.1 gives 2.2, fraction 0.2, so the target shows; 1.3 gives 2.6,
        // fraction 0.6, so it hides. With normalizeTime the value ends at 1, and rate then counts
        // flashes per countdown.
        if (target) target->SetActive(std::fmod(std::max(value, 0.0f) * c.rate, 1.0f) < 0.5f);
        break;
    }
  }
}

void ExplosiveAction::RemoveParent() { gameObject()->SetParent(nullptr, true); }

void ExplosiveAction::RemoveParentOfOther(GameObject* other) {
  if (other) other->SetParent(nullptr, true);
}

void ExplosiveAction::ShowFx(GameObject* other, bool keepHeightAsWorld) {
  if (!other) return;
  // Read before the parent is dropped, since the local position changes with it. With a local
  // height of 0.5 and the explosive at y = 2, ShowFxResetPos puts the target at 2.5 and
  // ShowFxFixYPos at 0.5.
  const float height = other->transform().localPosition().y;
  other->SetParent(nullptr, true);
  Vector3 p = transform().position();
  p.y = keepHeightAsWorld ? height : p.y + height;
  other->transform().SetPosition(p);
  other->transform().SetRotation(glm::identity<Engine::Quaternion>());
  other->SetActive(true);
}

void ExplosiveAction::ShowFxResetPos(GameObject* other) { ShowFx(other, false); }
void ExplosiveAction::ShowFxFixYPos(GameObject* other) { ShowFx(other, true); }

std::deque<Engine::Ref<GameObject>>& ExplosiveAction::liveEffects() {
  static std::deque<Engine::Ref<GameObject>> effects;
  return effects;
}

// Counting also removes entries that are destroyed or about to be; SpawnEffect relies on this
// before it applies the cap.
size_t ExplosiveAction::liveEffectCount() {
  auto& live = liveEffects();
  std::erase_if(live, [](const Engine::Ref<GameObject>& r) { return !r || r->isPendingDestroy(); });
  return live.size();
}

void ExplosiveAction::SpawnEffect(const ExplosiveCall& call) {
  GameObject* fx = Controller::GameEffectController::CreateVFX(call.effect, transform().position() + call.offset,
                                                               glm::identity<Engine::Quaternion>(),
                                                               nullptr);
  if (!fx) return;
  // A chain of blasts or a drone left dropping for minutes must not pile effects up.
  auto& live = liveEffects();
  liveEffectCount();
  // With 24 alive, one is destroyed and 23 remain, so the new effect brings the list back to 24.
  while (live.size() >= kMaxLiveEffects) {
    if (GameObject* old = live.front().Get()) Engine::World::Destroy(old);
    live.pop_front();
  }
  live.emplace_back(fx);
}

}  // namespace Orvik::Action
