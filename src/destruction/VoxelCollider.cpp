/*
 * Reacts to a bullet or blade entering the trigger by casting a ray for the exact surface point
 * and normal, then calling ComputeCollision on the VoxelObject found at or above this object. The
 * tags of both objects choose the branch. Strength comes through the destructStrength callback as
 * a pointer into the striking object's own data, so it can be changed there as well as read.
 */
#include "destruction/VoxelCollider.h"

#include <fmt/format.h>

#include "common/TagGame.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(VoxelCollider)

std::function<float*(Engine::GameObject&)> VoxelCollider::destructStrength;

namespace {
using Orvik::Utils::TagGame;

// The nearest hit that is not on `skip`, the striking object: a ray is cast to find where the
// strike meets the model, and a ray starting inside the bullet reports the bullet.
bool CastFrom(const Engine::Vector3& origin, const Engine::Vector3& direction, const Engine::GameObject* skip,
              Engine::RaycastHit& out) {
  // The first hit accepted is the one returned, so this relies on RaycastAll listing hits from
  // near to far. `out` stays untouched on a miss.
  for (const Engine::RaycastHit& h : Engine::Physics::RaycastAll(origin, direction)) {
    if (h.gameObject == skip) continue;
    out = h;
    return true;
  }
  return false;
}

std::string Text(const Engine::Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

// The strength on the object or, failing that, on its nearest ancestor that has one.
float* StrengthInParent(Engine::GameObject* o) {
  // Until the callback is set no strength can be found, and strikes carve nothing.
  if (!VoxelCollider::destructStrength) return nullptr;
  for (; o; o = o->parent())
    if (float* s = VoxelCollider::destructStrength(*o)) return s;
  return nullptr;
}
}  // namespace

void VoxelCollider::OnTriggerEnter(Engine::Collider& other) {
  Engine::GameObject* self = gameObject();
  Engine::GameObject* o = other.gameObject();
  if (!self || !o) return;
  Engine::RaycastHit hit;
  if (self->CompareTag(TagGame::Ragdoll_Voxel) && o->CompareTag(TagGame::Bullet)) {
    Engine::Log::Warning("bullet target doll");
    // The ray follows the bullet's own forward direction, so the bullet must face the way it
    // flies.
    if (CastFrom(o->transform().position(), o->transform().forward(), o, hit)) PassBullet(*o, hit.point, hit.normal);
  }
  if (self->CompareTag(TagGame::Ragdoll_Voxel) && o->CompareTag(TagGame::Stabbing)) {
    Engine::Log::Warning("Stabbing target doll");
    const Engine::Vector3 from = self->transform().position();
    // A blade has no flight direction to follow, so the ray runs from this object towards the
    // blade.
    if (CastFrom(from, o->transform().position() - from, o, hit)) {
      if (float* strength = StrengthInParent(o)) {
        Engine::Log::Info("Point of contact: " + Text(hit.point) + " ---- " + fmt::format("{}", *strength));
        VoxelObject* v = self->GetComponentInParent<VoxelObject>();
        // Unlike a bullet, the blade keeps its strength, and each new entry can carve again.
        if (v && v->destructible) v->ComputeCollision(*strength, hit.point, hit.normal, -1);
      }
    }
  }
  if (self->CompareTag(TagGame::Ragdoll) && o->CompareTag(TagGame::Bullet)) {
    Engine::Log::Warning("bullet target doll aaaa");
    if (CastFrom(o->transform().position(), o->transform().forward(), o, hit)) PassBullet(*o, hit.point, hit.normal);
  }
}

// Reads the strength from the bullet object alone, without searching its ancestors. It is zeroed
// through the pointer after the hit, also when the model is not destructible, so the same bullet
// entering another collider arrives with strength 0.
void VoxelCollider::PassBullet(Engine::GameObject& bullet, const Engine::Vector3& point, const Engine::Vector3& normal) {
  VoxelObject* v = gameObject()->GetComponentInParent<VoxelObject>();
  if (!v) return;
  float* strength = destructStrength ? destructStrength(bullet) : nullptr;
  if (!strength) return;
  Engine::Log::Error("Point of contact: " + Text(point) + " ---- " + fmt::format("{}", *strength));
  if (v->destructible) v->ComputeCollision(*strength, point, normal, -1);
  *strength = 0;
  damage = 0;
}

}  // namespace VoxelDestruction
