#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace Engine {

class Collider;
class ContactDispatcher;
class Joint;
class RigidBody;

// The Bullet world behind every body, collider and joint, installed into the engine world as
// a system the first time a physics component needs it. Each fixed step it pushes moved
// transforms and rebuilt shapes into Bullet, solves spring joints, steps Bullet once, writes
// poses back, and dispatches contacts, triggers and joint breaks on the main thread.
// It outlives World::Reset(): destroyed components take their Bullet objects with them.
class PhysicsWorld : public WorldSystem {
 public:
  // Creates and installs the world on first use.
  static PhysicsWorld& Get();
  // The world if it exists, else null (components being destroyed use this).
  static PhysicsWorld* Instance();
  ~PhysicsWorld() override;

  void EarlyUpdate() override;
  void FixedStep(float dt) override;
  void PreLateUpdate() override;
  void OnObjectDestroyed(GameObject& object) override;
  void OnComponentDestroyed(Component& component) override;

  // Brings Bullet up to date with the scene (moved transforms, new or changed colliders and
  // bodies, layer changes). Steps and queries call it; game code rarely needs to. Joints
  // matter to steps only: they are brought up to date `forStep`.
  void Sync(bool forStep = false);

  btDiscreteDynamicsWorld& dynamicsWorld();
  int64_t stepCount() const { return stepCount_; }
  // Time spent in FixedStep and, of that, inside Bullet's own step (for benchmarks).
  struct StepStats {
    double totalMs = 0;
    double bulletMs = 0;
    int64_t steps = 0;
  };
  const StepStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  float lastStepDt() const { return lastDt_; }

  // Scene settings (see Physics for the public face).
  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  bool GetLayerCollision(int a, int b) const;
  void SetLayerCollision(int a, int b, bool collide);
  uint32_t LayerCollisionMask(int layer) const;
  void SetLayerCollisionMasks(const std::array<uint32_t, 32>& masks);
  float bounceThreshold() const { return bounceThreshold_; }
  void SetBounceThreshold(float v);
  float contactOffset() const { return contactOffset_; }

  // Registration by the components themselves.
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void QueueBody(RigidBody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  // Pair events of the last step still waiting for delivery, and the pairs now touching.
  ContactDispatcher& contacts() { return *dispatch_; }

  // Lookups from Bullet back to components.
  Collider* ColliderFromId(int id) const;
  Collider* ColliderOf(const btCollisionObject* object, const btCollisionShape* leafShape) const;
  static RigidBody* BodyOf(const btCollisionObject* object);
  const std::vector<RigidBody*>& bodies() const {
    CompactLists();
    return bodies_;
  }

 private:
  PhysicsWorld();
  struct Bullet;

  void SyncCollider(Collider& c);
  // The one place a collider's body changes, so each body knows its colliders.
  void SetColliderBody(Collider& c, RigidBody* body);
  bool KeepFinite(RigidBody& b);
  void RebuildBody(RigidBody& b);
  void AttachCollider(Collider& c);
  void PlaceOwnObject(Collider& c);
  void RemoveOwnObject(Collider& c);
  void RemoveBodyFromWorld(RigidBody& b);
  void AddBodyToWorld(RigidBody& b);
  void PushTransforms();
  void WriteBack(float dt);
  enum class Pass { Simulated, Restore, Interpolate };
  void WritePoses(Pass pass);
  void SortBodies();
  // Removal leaves a hole in the lists (one removal must not move the whole list); the holes
  // are closed, order kept, before the lists are walked again.
  void CompactLists() const;
  void SolveJoints(float dt);
  void CheckJoints(float dt);
  void RefilterAll();
  void CreateBullet();
  void RenewIfEmpty();
  static void PreTick(btDynamicsWorld* world, float dt);

  std::unique_ptr<Bullet> bt_;
  std::unique_ptr<ContactDispatcher> dispatch_;
  mutable std::vector<RigidBody*> bodies_;
  mutable std::vector<Collider*> colliders_;
  mutable size_t bodyHoles_ = 0;
  mutable size_t colliderHoles_ = 0;
  size_t liveBodies_ = 0;
  size_t liveColliders_ = 0;
  // The depth order of bodies_ holds while no body came and nothing was reparented.
  uint64_t sortedAtReparent_ = ~0ull;
  bool bodyAdded_ = true;
  std::vector<Joint*> joints_;
  std::vector<Collider*> idTable_;      // slot -> collider
  std::vector<uint16_t> idGeneration_;  // slot -> generation of its current id
  std::vector<uint32_t> freeIds_;
  std::vector<char> clean_;        // scratch for WritePoses
  std::vector<uint64_t> before_;
  std::array<uint32_t, 32> layerMasks_;
  Vector3 gravity_{0, -9.81f, 0};
  float bounceThreshold_ = 2.0f;
  float contactOffset_ = 0.01f;
  float lastDt_ = 0.02f;
  int64_t stepCount_ = 0;
  StepStats stats_;
  bool inStep_ = false;
  bool interpolated_ = false;  // some body shows an interpolated pose that Restore undoes
  bool used_ = false;  // anything was added since the Bullet world was made
};

}  // namespace Engine
