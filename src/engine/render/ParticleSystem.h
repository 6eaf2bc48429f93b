#pragma once
#include <functional>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"
#include "engine/render/Material.h"

namespace Engine {

enum class ParticleSimulationSpace { Local, World };
enum class ParticleShape { Cone, Sphere, Point };

struct ParticleBurst {
  float time = 0;
  int count = 10;
  static void DeclareFields(auto& f) { f("time", &ParticleBurst::time)("count", &ParticleBurst::count); }
};

struct Particle {
  Vector3 position{0};  // in the simulation space
  Vector3 velocity{0};
  Color color{1};
  float size = 1;
  float lifetime = 1;   // total
  float age = 0;
};

// One particle touching a collider.
struct ParticleCollisionEvent {
  Vector3 intersection{0};
  Vector3 normal{0, 1, 0};
  Vector3 velocity{0};
  Ref<GameObject> colliderObject;
};

// What a collision query found along a particle's step.
struct ParticleCollisionHit {
  Vector3 point{0};
  Vector3 normal{0, 1, 0};
  GameObject* object = nullptr;
};

// Emits camera-facing particles: rate and bursts, lifetime, speed, size and start colour drawn
// between two values, gravity, local or world simulation space, and collisions that report
// ParticleCollisionEvents and call OnParticleCollision on both objects. The emitter shape
// points along the object's up axis (+Y).
class ParticleSystem : public Component {
  ORVIK_COMPONENT(ParticleSystem)

 public:
  ParticleSystem();
  ~ParticleSystem() override;

  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  Vector2 startLifetime{5, 5};  // min, max seconds
  Vector2 startSpeed{5, 5};
  Vector2 startSize{1, 1};
  Color startColor{1};
  float gravityModifier = 0.0f;  // times (0, -9.81, 0)
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  int maxParticles = 1000;
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;   // cone half angle, degrees
  float shapeRadius = 0.1f;
  float endSizeScale = 1.0f;  // size multiplier reached at the end of life
  bool fadeOut = true;        // alpha falls to 0 over the last third of life
  bool collision = false;
  int collisionLayerMask = -1;
  float bounce = 0.3f;
  float lifetimeLoss = 0.0f;  // fraction of the lifetime lost per collision
  bool sendCollisionMessages = true;
  uint32_t randomSeed = 0;    // 0: from the instance id
  MaterialPtr material;       // default "Particle"

  static void DeclareFields(auto& f) {
    f("duration", &ParticleSystem::duration)("looping", &ParticleSystem::looping)(
        "playOnAwake", &ParticleSystem::playOnAwake)("startLifetime", &ParticleSystem::startLifetime)(
        "startSpeed", &ParticleSystem::startSpeed)("startSize", &ParticleSystem::startSize)(
        "startColor", &ParticleSystem::startColor)("gravityModifier", &ParticleSystem::gravityModifier)(
        "simulationSpace", &ParticleSystem::simulationSpace)("maxParticles", &ParticleSystem::maxParticles)(
        "rateOverTime", &ParticleSystem::rateOverTime)("bursts", &ParticleSystem::bursts)(
        "shape", &ParticleSystem::shape)("shapeAngle", &ParticleSystem::shapeAngle)(
        "shapeRadius", &ParticleSystem::shapeRadius)("endSizeScale", &ParticleSystem::endSizeScale)(
        "fadeOut", &ParticleSystem::fadeOut)("collision", &ParticleSystem::collision)(
        "collisionLayerMask", &ParticleSystem::collisionLayerMask)("bounce", &ParticleSystem::bounce)(
        "lifetimeLoss", &ParticleSystem::lifetimeLoss)("sendCollisionMessages", &ParticleSystem::sendCollisionMessages)(
        "randomSeed", &ParticleSystem::randomSeed)("material", &ParticleSystem::material);
  }

  // Collision world: the physics service installs a query that casts from `from` to `to`
  // against colliders in `layerMask`; planes below work without it.
  using CollisionQuery =
      std::function<bool(const Vector3& from, const Vector3& to, int layerMask, ParticleCollisionHit& hit)>;
  static inline CollisionQuery collisionQuery;
  // Called with true before a step's queries and false after: nothing moves in between, so
  // the world behind them is brought up to date once, not for every particle.
  static inline std::function<void(bool begin)> collisionBatch;
  struct CollisionPlane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // plane: dot(normal, p) = distance
    Ref<GameObject> object;
  };
  // Extra planes particles of this system collide with (world space).
  std::vector<CollisionPlane> collisionPlanes;

  void Play();
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Particle position in world space.
  Vector3 WorldPosition(const Particle& p) const;
  // Advances the simulation (Update calls it with the frame's game time).
  void Simulate(float dt);
  // The collisions with `other` since the last simulation step; returns how many.
  int GetCollisionEvents(GameObject& other, std::vector<ParticleCollisionEvent>& out) const;

  void Awake() override;
  void Update() override;

  static const std::vector<ParticleSystem*>& allInstances() { return InstanceList<ParticleSystem>::All(); }
  size_t registrySlot = 0;

 private:
  float Random01();
  float Range(const Vector2& r) { return r.x + (r.y - r.x) * Random01(); }
  void Spawn();
  bool Collide(const Vector3& from, const Vector3& to, ParticleCollisionHit& hit) const;

  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> events_;
  bool playing_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  uint32_t rng_ = 0;
};

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::ParticleSimulationSpace, {Engine::ParticleSimulationSpace::Local, "Local"},
                 {Engine::ParticleSimulationSpace::World, "World"})
ORVIK_ENUM_NAMES(Engine::ParticleShape, {Engine::ParticleShape::Cone, "Cone"},
                 {Engine::ParticleShape::Sphere, "Sphere"}, {Engine::ParticleShape::Point, "Point"})
