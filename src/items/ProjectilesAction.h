#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "common/ItemProperty.h"
#include "common/ProjectilesType.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "items/ClickItemAction.h"
#include "items/DraggerItem.h"

namespace Orvik::Action {

// A firearm's launcher: single shots on request and, while automatic fire is on, a shot every
// `time_delay` seconds with a magazine of `bullet_max` + 1 shots and a recharge pause after it.
// Each shot makes projectiles from `templateProjectile` (their `ProjectileData` flies and hurts),
// ejects a cartridge and shows the muzzle effect. What one weapon spawns is bounded twice: every
// piece has a life, and each kind keeps at most its cap alive (the oldest goes first), so holding
// the trigger for minutes leaves the scene no fuller than a few seconds of it.
class ProjectilesAction : public ClickItemAction {
  ORVIK_COMPONENT(ProjectilesAction)
 public:
  // Reads `isAutoFire`; assigning stores the value (or `auto_aim`, which keeps automatic fire on)
  // and shows or hides the lasting muzzle effect by the value given.
  class AutoFireProperty {
   public:
    explicit AutoFireProperty(ProjectilesAction& owner) : owner_(owner) {}
    AutoFireProperty(const AutoFireProperty&) = delete;
    operator bool() const;
    AutoFireProperty& operator=(bool value);
    AutoFireProperty& operator=(const AutoFireProperty& other) { return *this = static_cast<bool>(other); }

   private:
    ProjectilesAction& owner_;
  };

  float damage = 10;
  float hit_range = 100;
  float speed_drop_cartouche = 2;
  float time_delay = 0.15f;
  int bullet_max = 10;
  float time_recharge = 1;
  float projectile_mass = 0.05f;
  float speed_projectile = 60;
  int number_bullet_spawn = 1;
  Engine::Ref<Engine::GameObject> muzzle;
  Engine::Ref<Engine::GameObject> dropCartouche;
  std::string templateProjectile;
  std::string templateCartouche;
  std::string templateParticleMuzzle;
  Engine::Vector3 muzzleParticleEuler{0};
  Orvik::Data::Projectiles_Type projectiles_Type = Orvik::Data::Projectiles_Type::Bullet;
  Engine::Ref<Engine::GameObject> bulletReload;
  float time_reload_bullet = 0.1f;
  Engine::Ref<Engine::GameObject> highlightMuzzle;
  Engine::Ref<Engine::Animator> animatorFire;
  Engine::ForceMode forceMode = Engine::ForceMode::Impulse;
  Engine::Ref<Engine::RigidBody> rigidbodyItem;
  float current_time = 0;
  int current_bullet = 0;
  Engine::AudioClipRef clipShoot;
  bool isAutoFire = false;
  float multiDamageWhenAutoFire = 1;
  bool bulletHasAngle = false;
  Engine::Ref<Engine::GameObject> fxMuzzleParticle;
  std::optional<Engine::Vector3> posTarget;
  Engine::Ref<DraggerItem> draggerItem;
  bool is_active_hold = false;
  Engine::Ref<Engine::GameObject> boneAim;
  bool auto_aim = false;
  bool random_pos_muzzle = false;
  float radius_random_muzzle = 0.3f;
  Engine::Ref<Orvik::Data::ItemProperty> itemProperty;
  // The returning arrow lives on the weapon between shots (a Yondu weapon fires it, not a copy).
  Engine::Ref<Engine::GameObject> projectileObject;

  // Lives and caps of what a shot leaves in the scene (seconds; pieces alive per weapon).
  float projectile_life = 4;
  float cartouche_life = 2;
  float muzzle_fx_life = 1.5f;
  int max_projectiles = 24;
  int max_cartouches = 8;
  int max_muzzle_fx = 6;

  AutoFireProperty IsAutoFire{*this};

  static void DeclareFields(auto& f) {
    using P = ProjectilesAction;
    f("damage", &P::damage)("hit_range", &P::hit_range)("speed_drop_cartouche", &P::speed_drop_cartouche)(
        "time_delay", &P::time_delay)("bullet_max", &P::bullet_max)("time_recharge", &P::time_recharge)(
        "projectile_mass", &P::projectile_mass)("speed_projectile", &P::speed_projectile)(
        "number_bullet_spawn", &P::number_bullet_spawn)("muzzle", &P::muzzle)("dropCartouche", &P::dropCartouche)(
        "templateProjectile", &P::templateProjectile)("templateCartouche", &P::templateCartouche)(
        "templateParticleMuzzle", &P::templateParticleMuzzle)("muzzleParticleEuler", &P::muzzleParticleEuler)(
        "projectiles_Type", &P::projectiles_Type)("bulletReload", &P::bulletReload)(
        "time_reload_bullet", &P::time_reload_bullet)("highlightMuzzle", &P::highlightMuzzle)(
        "animatorFire", &P::animatorFire)("forceMode", &P::forceMode)("rigidbodyItem", &P::rigidbodyItem)(
        "current_time", &P::current_time)("current_bullet", &P::current_bullet)("clipShoot", &P::clipShoot)(
        "isAutoFire", &P::isAutoFire)("multiDamageWhenAutoFire", &P::multiDamageWhenAutoFire)(
        "bulletHasAngle", &P::bulletHasAngle)("fxMuzzleParticle", &P::fxMuzzleParticle)(
        "draggerItem", &P::draggerItem)("is_active_hold", &P::is_active_hold)("boneAim", &P::boneAim)(
        "auto_aim", &P::auto_aim)("random_pos_muzzle", &P::random_pos_muzzle)(
        "radius_random_muzzle", &P::radius_random_muzzle)("projectileObject", &P::projectileObject)(
        "projectile_life", &P::projectile_life)("cartouche_life", &P::cartouche_life)(
        "muzzle_fx_life", &P::muzzle_fx_life)("max_projectiles", &P::max_projectiles)(
        "max_cartouches", &P::max_cartouches)("max_muzzle_fx", &P::max_muzzle_fx);
    f.template Property<int>("shotCount", [](const P& p) { return p.shotCount_; }, [](P& p, int v) { p.shotCount_ = v; });
    f.template Property<int>("projectilesAlive", [](const P& p) { return p.Alive(p.projectiles_); },
                             [](P&, int) {});
  }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void HandleSingleClick(float delayAction, std::function<void()> onComplete = {}) override;
  // Automatic fire off, then one shot after `timeDelay` game seconds; `onShotDone` runs after it.
  void ShootOnce(float timeDelay, std::function<void()> onShotDone = {});
  void SetPositionToShoot(const Engine::Vector3& position) { posTarget = position; }
  // Flips auto aim; automatic fire follows it.
  void SetAutoAim();
  bool Auto_Aim() const { return auto_aim; }
  // A doll takes (or fires) the weapon: automatic fire and the scattered aim follow `isFire`.
  void SetAutoFireWhenEquip(bool isFire);
  // Dropped by a doll: constraints cleared, automatic fire and scatter off.
  void SetTakeOffEquip();

  void SetDefaultProperty();
  void OnPropertyChange(Orvik::Data::Type_Change type_Change, float value, float percent);
  Orvik::Data::ItemProperty* GetItemProperty() const { return itemProperty.Get(); }

  Engine::Vector3 GetMuzzlePos() const;
  // Launch force: mass × ½ × speed² spread over the aiming distance.
  float CalculateForceProjectile();

  // Shots fired since the weapon was made (each shot, whatever its projectile count).
  int ShotCount() const { return shotCount_; }
  // Pieces of each kind this weapon has alive now.
  int ProjectilesAlive() const { return Alive(projectiles_); }
  int CartouchesAlive() const { return Alive(cartouches_); }
  int MuzzleFxAlive() const { return Alive(muzzleFx_); }

  void CheckAutoAim();
  void SpawnCartouche();
  void SpawnFX();
  void SetFreezeRotate(bool is_freeze);
  void DelayTurnOffFxMuzzle(float delay);
  void PlaySoundShoot();

 private:
  Engine::Routine SpawnProjectile(float delay, std::function<void()> onShotDone);
  Engine::Routine SpawnBullet(Engine::Vector3 muzzlePos, float damage);
  // Forgets pieces already gone and, at the cap, destroys the oldest to make room for one more.
  static void MakeRoom(std::deque<Engine::Ref<Engine::GameObject>>& list, int cap,
                       const std::function<bool(Engine::GameObject&)>& expendable = {});
  static int Alive(const std::deque<Engine::Ref<Engine::GameObject>>& list);
  static void SetShown(Engine::GameObject* o, bool shown);
  Engine::Vector3 AngledLaunchVelocity(const Engine::Vector3& forward, float force, float angle) const;
  void SetAnimatorFire(bool on);

  std::deque<Engine::Ref<Engine::GameObject>> projectiles_;
  std::deque<Engine::Ref<Engine::GameObject>> cartouches_;
  std::deque<Engine::Ref<Engine::GameObject>> muzzleFx_;
  int shotCount_ = 0;
};

}  // namespace Orvik::Action
