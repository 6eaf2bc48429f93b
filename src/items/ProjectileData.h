#pragma once
#include <string>
#include <vector>

#include "common/ProjectilesType.h"
#include "destruction/VoxelDestructAction.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "items/HitImpactAction.h"
#include "items/ProjectilesAction.h"

namespace Orvik::Data {

// One projectile in flight: launched by its weapon with a force, it hurts the doll limbs its
// trigger meets according to its kind, sets off touchy explosives and leaves the hit effect
// of what it strikes. Fast projectiles fly with continuous collision detection; on top of it
// each physics step checks the segment the projectile swept, so a limb it crossed inside one
// step is struck all the same (the trigger alone would only see where the step ended).
class ProjectileData : public Engine::Component {
  ORVIK_COMPONENT(ProjectileData)
 public:
  Engine::Ref<Engine::Collider> colliderTrigger;
  Engine::Ref<Engine::RigidBody> rigidbodyProjectile;
  Engine::Ref<Orvik::Action::VoxelDestructAction> voxelDestructAction;
  Projectiles_Type projectiles_Type = Projectiles_Type::None;
  Engine::MaterialPtr materialEffect;
  float damage_per_sec = 0;
  float bulletAngle = 0;
  std::vector<HitImpactAction> hitImpactActions;
  std::string hitImpact;
  Engine::Ref<Orvik::Action::ProjectilesAction> firearm;
  // Seconds the projectile lives after its launch (0: until something removes it).
  float life = 0;
  // Hit effects alive at once over all projectiles; the oldest goes first.
  static inline int max_hit_impacts = 32;

  static void DeclareFields(auto& f) {
    using P = ProjectileData;
    f("colliderTrigger", &P::colliderTrigger)("rigidbodyProjectile", &P::rigidbodyProjectile)(
        "voxelDestructAction", &P::voxelDestructAction)("projectiles_Type", &P::projectiles_Type)(
        "materialEffect", &P::materialEffect)("damage_per_sec", &P::damage_per_sec)("bulletAngle", &P::bulletAngle)(
        "hitImpactActions", &P::hitImpactActions)("hitImpact", &P::hitImpact)("firearm", &P::firearm)("life", &P::life);
  }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

  virtual void SetDataOnFire(Projectiles_Type type, float mass, float damage, const Engine::Vector3& forceAdd,
                             Engine::ForceMode forceMode);
  virtual void SetDataOnFireAngleBullet(Projectiles_Type type, float mass, float damage,
                                        const Engine::Vector3& forceAdd, Engine::ForceMode forceMode,
                                        const Engine::Vector3& vo);
  virtual void CreateHitImpact(const std::string& otherTag, const Engine::Vector3& pos,
                               const Engine::Vector3& normalize);
  virtual const HitImpactAction* GetHitImpact(const std::string& tag) const;

  // Where a body thrown from `muzzle` at velocity `vo` is after `time` seconds.
  static Engine::Vector3 calPosInTime(const Engine::Vector3& vo, float time, const Engine::Vector3& muzzle);
  void SetFirearm(Orvik::Action::ProjectilesAction* weapon) { firearm = weapon; }

  // Limbs struck so far (each once).
  int HitCount() const { return static_cast<int>(struck_.size()); }
  static int HitImpactsAlive();
  // False while the projectile is busy (a gravity shot holding something): the weapon's cap
  // leaves it be and its life does not run.
  virtual bool Expendable() const { return true; }

 protected:
  // What the trigger meeting `other` does; the swept check calls it too.
  virtual void OnTriggerEntered(Engine::Collider& other);
  void FindOwnParts();
  // The doll-limb part of a trigger entry.
  void HitRagdoll(Engine::Collider& other);
  void SetOffExplosive(Engine::GameObject& item);
  void Spend();
  // The projectile's own colliders and those of the weapon that fired it.
  bool IsOwnSide(const Engine::Collider& other) const;
  // True the first time `other` is seen; later meetings with it are the same hit.
  bool FirstMeeting(Engine::Collider& other);
  void BeginSweep();
  // Strikes what lies on the segment from the last swept point to `now`, nearest first.
  void SweepTo(const Engine::Vector3& now);
  void Sweep(const Engine::Vector3& from, const Engine::Vector3& d);
  // Counts the life down; true when it ran out (the projectile is on its way out).
  bool Age();

  bool launched_ = false;
  bool hasLastPosition_ = false;
  Engine::Vector3 lastPosition_{0};
  float age_ = 0;
  Engine::Vector3 heading_{0};  // the last step's velocity times the step
  std::vector<Engine::Ref<Engine::Collider>> struck_;
};

}  // namespace Orvik::Data
