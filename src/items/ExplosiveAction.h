#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/IgnitedByFire.h"
#include "common/LayerGame.h"
#include "common/vDamage.h"
#include "common/vDamageFields.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/physics/PhysicsTypes.h"
#include "items/ExplosiveCall.h"
#include "items/ExplosiveMethod.h"

namespace Engine {
class RigidBody;
}

namespace Orvik::Action {

// A bomb, grenade, barrel or mine. It waits for its trigger, then hurts every doll bone and
// carves every destructible model in reach, the damage falling off linearly from the inner to
// the outer radius and each doll losing at most a few bones to one blast; a moment later it
// throws the loose bodies in reach and sets off neighbouring explosives that spread.
class ExplosiveAction : public Engine::Component, public IgnitedByFire {
  ORVIK_COMPONENT(ExplosiveAction)
 public:
  vDamage damage;
  float explosionForce = 1500;
  float minExplosionRadius = 1;
  float maxExplosionRadius = 3;
  float upwardsModifier = 1;
  Engine::ForceMode forceMode = Engine::ForceMode::Force;
  ExplosiveMethod method = ExplosiveMethod::collisionEnter;
  ExplosiveSpread explosiveSpread = ExplosiveSpread::none;
  unsigned applyDamageLayer = Utils::LayerGame::Mask(Utils::LayerGame::Ragdoll_path) |
                              Utils::LayerGame::Mask(Utils::LayerGame::Item_destructible);
  unsigned applyForceLayer = ~Utils::LayerGame::Mask(Utils::LayerGame::Ignore_raycast);
  float timeToExplode = 10;
  bool normalizeTime = false;
  float heightInAir = -3;
  int32_t max_path_effect = 8;
  bool was_explosed = false;
  bool auto_destroy_bomb = true;
  Engine::AudioClipRef clipExplode;
  Engine::AudioClipRef clipCountTime;
  bool inTimer = false;
  std::vector<ExplosiveCall> onInitTimer;
  std::vector<ExplosiveCall> onExplode;
  std::vector<ExplosiveCall> onExplodeOnAir;
  std::vector<ExplosiveCall> onUpdateTimer;
  std::map<std::string, int32_t> dictExplodeEffect;
  // The fastest a blast may make a body move, so light pieces stay inside the room's walls.
  float maxThrowSpeed = 12;

  // Code that listens besides the template's bindings (raised after them).
  Engine::Event<> initTimerListeners;
  Engine::Event<> explodeListeners;
  Engine::Event<float> updateTimerListeners;

  // Most blast effects alive at once from all explosives; the oldest goes first.
  static constexpr size_t kMaxLiveEffects = 24;
  // Bones of one doll a blast hurts while the sandbox is crowded.
  static constexpr int kCrowdedPathEffect = 7;
  static constexpr float kForceDelay = 0.05f;
  static constexpr float kDestroyDelay = 0.15f;

  static void DeclareFields(auto& f) {
    using E = ExplosiveAction;
    f("damage", &E::damage)("explosionForce", &E::explosionForce)("minExplosionRadius", &E::minExplosionRadius)(
        "maxExplosionRadius", &E::maxExplosionRadius)("upwardsModifier", &E::upwardsModifier)(
        "forceMode", &E::forceMode)("method", &E::method)("explosiveSpread", &E::explosiveSpread)(
        "applyDamageLayer", &E::applyDamageLayer)("applyForceLayer", &E::applyForceLayer)(
        "timeToExplode", &E::timeToExplode)("normalizeTime", &E::normalizeTime)("heightInAir", &E::heightInAir)(
        "max_path_effect", &E::max_path_effect)("was_explosed", &E::was_explosed)(
        "auto_destroy_bomb", &E::auto_destroy_bomb)("clipExplode", &E::clipExplode)(
        "clipCountTime", &E::clipCountTime)("inTimer", &E::inTimer)("onInitTimer", &E::onInitTimer)(
        "onExplode", &E::onExplode)("onExplodeOnAir", &E::onExplodeOnAir)("onUpdateTimer", &E::onUpdateTimer)(
        "dictExplodeEffect", &E::dictExplodeEffect)("maxThrowSpeed", &E::maxThrowSpeed);
  }

  void Start() override;
  void OnCollisionEnter(const Engine::Collision& collision) override;
  void OnTriggerEnter(Engine::Collider& other) override;

  // The countdown: sound, events every frame, then the blast. Runs once per explosive.
  virtual Engine::Routine StartTimer();
  virtual void DestroyBomb();
  virtual void Explode();
  virtual void ApplyExplosionForce();
  virtual void SetCollisionEnterMethod();
  virtual void SetCollisionEnterTimerMethod(int timer);
  virtual void SetRemoveMethod();
  virtual void SetRemoveTimerMethod(int timer);
  virtual void SetTimerMethod(int timer);
  // Fire reaching a charge that spreads to what is near it sets it off; others only scorch.
  void OnFireParticles() override {
    if (explosiveSpread == ExplosiveSpread::near) ActiveExplosion();
  }
  // Sets a remote explosive off now, or starts a remote timer; other methods ignore it.
  virtual void ActiveExplosion();

  // `value` scaled by the linear falloff between the radii for `distance`.
  float GetPercentageForce(float distance, float value) const;
  // The falloff factor: 1 inside the inner radius, 0 at and beyond the outer one.
  float Falloff(float distance) const;
  void PlaySound();
  // True while the doll has had at most `max_path` bones hurt by this explosive (this one included).
  bool CheckPathEffect(const std::string& id_doll, int max_path);

  void RemoveParent();
  void RemoveParentOfOther(Engine::GameObject* other);
  void ShowFxResetPos(Engine::GameObject* other);
  void ShowFxFixYPos(Engine::GameObject* other);

  std::string CountChannel() const { return std::to_string(gameObject()->instanceId()) + "_intime"; }
  std::string ExplodeChannel() const { return std::to_string(gameObject()->instanceId()) + "_explode"; }
  static size_t liveEffectCount();

 private:
  void BeginTimer();
  void Raise(const std::vector<ExplosiveCall>& calls, float value);
  void ShowFx(Engine::GameObject* other, bool keepHeightAsWorld);
  void SpawnEffect(const ExplosiveCall& call);
  void Throw(Engine::RigidBody& body, float force);
  static bool TriggersOn(const Engine::GameObject& other);
  static std::deque<Engine::Ref<Engine::GameObject>>& liveEffects();
};

}  // namespace Orvik::Action
