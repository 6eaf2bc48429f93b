// Particles collide with the physics world's colliders: each particle step is a ray cast from
// its old position to its new one. Triggers do not stop particles. One system's step of casts
// shares one update of the world.
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"

namespace Engine {

namespace {
[[maybe_unused]] const bool installed = [] {
  ParticleSystem::collisionQuery = [](const Vector3& from, const Vector3& to, int layerMask, ParticleCollisionHit& out) {
    const Vector3 d = to - from;
    const float len = glm::length(d);
    if (len < 1e-6f) return false;
    RaycastHit hit;
    if (!Physics::Raycast(from, d / len, &hit, len, static_cast<uint32_t>(layerMask), QueryTriggerInteraction::Ignore))
      return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.object = hit.gameObject;
    return true;
  };
  ParticleSystem::collisionBatch = [](bool begin) {
    if (begin)
      PhysicsWorld::Get().BeginQueryBatch();
    else if (auto* w = PhysicsWorld::Instance())
      w->EndQueryBatch();
  };
  return true;
}();
}  // namespace

}  // namespace Engine
