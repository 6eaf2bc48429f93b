/*
 * Turns ray and sphere queries into Bullet ray and contact tests, and passes gravity, layer and
 * bounce settings on to the shared PhysicsWorld. A query checks its input, calls Sync so that
 * moved transforms count, then runs the test with a callback that filters triggers and maps hits
 * back to colliders. The trigger default and the ignored ray layer are static state kept here.
 * Scene settings are applied on top of a full reset, so a key left out of a scene gets its
 * default.
 */
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

bool Physics::queriesHitTriggers = true;
int Physics::ignoreRaycastLayer_ = 2;

namespace {

// Bullet's rays need an end point; "no limit" reaches this far, well past any scene while
// hit points stay precise in single precision.
constexpr float kUnlimitedRay = 5000.0f;

// Settles UseGlobal once, when the query starts; the callbacks then carry a plain bool.
bool WantTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// The index test must come first: only index 2 says that the user pointer is a Collider, so the
// cast is valid only then. Objects with another index never count as triggers here.
bool IsTriggerObject(const btCollisionObject* o) {
  return o->getUserIndex() == 2 && static_cast<const Collider*>(o->getUserPointer())->isTrigger();
}

// The collider a ray hit: compound children report their index, meshes their triangle.
Collider* HitCollider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  PhysicsWorld& w = PhysicsWorld::Get();
  if (o->getUserIndex() == 2) return static_cast<Collider*>(o->getUserPointer());
  const btCollisionShape* shape = o->getCollisionShape();
  // m_triangleIndex is a child number only when m_shapePart is -1. A mesh inside a compound
  // reports its own part and triangle, so without this test a hit on triangle 3 would be taken for
  // child 3.
  if (shape->isCompound() && info && info->m_shapePart == -1) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (info->m_triangleIndex >= 0 && info->m_triangleIndex < compound->getNumChildShapes())
      return w.ColliderOf(o, compound->getChildShape(info->m_triangleIndex));
  }
  if (!shape->isCompound()) return w.ColliderOf(o, shape);
  // The child is not known here, so the lookup has only the object to go by.
  return w.ColliderOf(o, nullptr);
}

// Shared by both ray callbacks. Triggers are turned away in needsCollision, before any hit is
// recorded, so a trigger in front cannot shorten the closest ray and hide the solid collider
// behind it.
struct Filtered {
  bool triggers;
  bool Accept(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || !IsTriggerObject(o);
  }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback, Filtered {
  ClosestRay(const btVector3& a, const btVector3& b, bool t) : ClosestRayResultCallback(a, b), Filtered{t} {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestRayResultCallback::needsCollision(proxy) && Accept(proxy);
  }
  Collider* collider = nullptr;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // The base call lowers m_closestHitFraction, after which Bullet reports only nearer hits, so
    // the last collider written here belongs to the closest one.
    collider = HitCollider(r.m_collisionObject, r.m_localShapeInfo);
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct AllRays : btCollisionWorld::RayResultCallback, Filtered {
  AllRays(const btVector3& a, const btVector3& b, bool t) : Filtered{t}, from(a), to(b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return RayResultCallback::needsCollision(proxy) && Accept(proxy);
  }
  struct Hit {
    float fraction;
    btVector3 normal;
    Collider* collider;
  };
  btVector3 from, to;
  std::vector<Hit> hits;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    m_collisionObject = r.m_collisionObject;
    // A normal given in the object's space is rotated by its basis, so the stored ones are all in
    // world space.
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitFraction, n, HitCollider(r.m_collisionObject, r.m_localShapeInfo)});
    return m_closestHitFraction;  // keep going to the end of the ray
  }
};

// `dir` must have unit length, or `distance` and `point` disagree. With a null collider the three
// pointers become null while distance, point and normal are still filled in.
void FillHit(RaycastHit& h, Collider* c, const Vector3& origin, const Vector3& dir, float distance,
             const btVector3& normal) {
  h.collider = c;
  h.rigidbody = c ? c->attachedRigidbody() : nullptr;
  h.gameObject = c ? c->gameObject() : nullptr;
  h.distance = distance;
  h.point = origin + dir * distance;
  h.normal = Normalized(FromBt(normal));
}

// Checks and normalises a ray; false means the query finds nothing. maxDistance is changed in
// place, and callers must scale hit fractions by the changed value. It counts world units, not
// multiples of the direction: (0, 0, 4) with 10 gives `dir` (0, 0, 1) and still 10. Infinity is
// allowed, and both it and 8000 become 5000.
bool PrepareRay(const Vector3& origin, const Vector3& direction, float& maxDistance, Vector3& dir) {
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance < 0) return false;
  const float len = glm::length(direction);
  if (len < 1e-12f) return false;
  dir = direction / len;
  if (!std::isfinite(maxDistance) || maxDistance > kUnlimitedRay) maxDistance = kUnlimitedRay;
  return true;
}

}  // namespace

uint32_t Physics::DefaultRaycastLayers() {
  // With layer 2 the mask is 0xFFFFFFFB. A layer outside 0..31 excludes nothing, and the range
  // test also keeps the shift defined.
  return ignoreRaycastLayer_ >= 0 && ignoreRaycastLayer_ < 32 ? ~(1u << ignoreRaycastLayer_) : AllLayers;
}

void Physics::SetIgnoreRaycastLayer(int layer) { ignoreRaycastLayer_ = layer; }
int Physics::IgnoreRaycastLayer() { return ignoreRaycastLayer_; }

// Layers outside 0..31 are skipped, since shifting by them would be undefined. {0, 3} gives 9, and
// an empty list gives 0.
uint32_t Physics::LayerMask(std::initializer_list<int> layers) {
  uint32_t m = 0;
  for (int l : layers)
    if (l >= 0 && l < 32) m |= 1u << l;
  return m;
}

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().SetGravity(g); }
void Physics::SetLayerCollision(int a, int b, bool collide) { PhysicsWorld::Get().SetLayerCollision(a, b, collide); }
bool Physics::GetLayerCollision(int a, int b) { return PhysicsWorld::Get().GetLayerCollision(a, b); }
void Physics::SetLayerCollisionMatrix(const std::array<uint32_t, 32>& masks) {
  PhysicsWorld::Get().SetLayerCollisionMasks(masks);
}
uint32_t Physics::GetLayerCollisionMask(int layer) { return PhysicsWorld::Get().LayerCollisionMask(layer); }
void Physics::ResetLayerCollisionMatrix() {
  std::array<uint32_t, 32> all;
  all.fill(AllLayers);
  PhysicsWorld::Get().SetLayerCollisionMasks(all);
}
void Physics::SetBounceThreshold(float speed) { PhysicsWorld::Get().SetBounceThreshold(speed); }

void Physics::ResetSettings() {
  SetGravity(Vector3(0, -9.81f, 0));
  ResetLayerCollisionMatrix();
  SetBounceThreshold(2.0f);
  queriesHitTriggers = true;
  // The ignore layer is the game's, not a scene's: it outlives scene loads.
}

namespace {
// Accepts an integer in 0..31 or a registered name. A number written as 6.0 is not an integer to
// the JSON library and is refused.
std::optional<int> ReadLayer(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    const int l = v.get<int>();
    if (l >= 0 && l < 32) return l;
    return std::nullopt;
  }
  if (v.is_string()) {
    const int l = Layers::NameToLayer(v.get<std::string>());
    if (l >= 0) return l;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> Physics::ApplySceneSettings(const nlohmann::json& s) {
  ResetSettings();
  // A null section is no error: the scene runs on the defaults just set.
  if (s.is_null()) return std::nullopt;
  if (!s.is_object()) return "physics settings must be an object";
  // The JSON library keeps object keys sorted, so bounceThreshold is applied before gravity
  // whatever their order in the file. An error therefore leaves the alphabetically earlier keys
  // applied.
  for (auto& [key, v] : s.items()) {
    if (key == "gravity") {
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        return "physics \"gravity\" must be [x, y, z]";
      SetGravity(Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
    } else if (key == "bounceThreshold") {
      if (!v.is_number() || v.get<float>() < 0) return "physics \"bounceThreshold\" must be a speed of 0 or more";
      SetBounceThreshold(v.get<float>());
    } else if (key == "queriesHitTriggers") {
      if (!v.is_boolean()) return "physics \"queriesHitTriggers\" must be true or false";
      queriesHitTriggers = v.get<bool>();
    } else if (key == "ignoreLayerCollisions") {
      if (!v.is_array()) return "physics \"ignoreLayerCollisions\" must be a list of layer pairs";
      for (size_t i = 0; i < v.size(); ++i) {
        const auto& pair = v[i];
        // Both stay empty unless the entry is a two-element array, so a malformed entry and an
        // unknown layer end in the same message. Pairs before it stay ignored.
        std::optional<int> a, b;
        if (pair.is_array() && pair.size() == 2) {
          a = ReadLayer(pair[0]);
          b = ReadLayer(pair[1]);
        }
        if (!a || !b)
          return "physics \"ignoreLayerCollisions\" entry " + std::to_string(i) +
                 " must be two layers (0..31 or layer names)";
        SetLayerCollision(*a, *b, false);
      }
    } else {
      return "physics settings: unknown key \"" + key + "\"";
    }
  }
  return std::nullopt;
}

void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  Vector3 dir;
  if (!PrepareRay(origin, direction, maxDistance, dir)) return false;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.Sync();
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  ClosestRay cb(from, to, WantTriggers(triggers));
  // Bullet tests the masks both ways. With all group bits set, an object's own nonzero mask cannot
  // refuse the ray, which leaves the choice to layerMask and the trigger rule.
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  w.dynamicsWorld().rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  // The fraction runs along the segment of length maxDistance: 0.25 of 40 is a hit at distance 10.
  if (hit) FillHit(*hit, cb.collider, origin, dir, cb.m_closestHitFraction * maxDistance, cb.m_hitNormalWorld);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  Vector3 dir;
  if (!PrepareRay(origin, direction, maxDistance, dir)) return out;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.Sync();
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  AllRays cb(from, to, WantTriggers(triggers));
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  w.dynamicsWorld().rayTest(from, to, cb);
  // Sorting must come before the duplicate check below, which keeps the first hit of each
  // collider. Mesh hits at 0.6 and 0.2 and a box at 0.4 give the mesh at 0.2, then the box.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  for (auto& h : cb.hits) {
    if (std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; })) continue;
    RaycastHit r;
    FillHit(r, h.collider, origin, dir, h.fraction * maxDistance, h.normal);
    out.push_back(r);
  }
  return out;
}

namespace {

struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  bool triggers;
  std::vector<Collider*>* out;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || !IsTriggerObject(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report near pairs that do not touch yet; a positive distance is a gap.
    if (cp.getDistance() > 0) return 0;
    // Our probe is object 0 or 1 depending on Bullet's ordering; take the other one.
    const btCollisionObjectWrapper* other = w0->getCollisionObject()->getUserIndex() == 99 ? w1 : w0;
    // Climbs from the child shape that was touched towards the root, so a compound's child names
    // its own collider before the parent is asked.
    Collider* c = nullptr;
    for (const btCollisionObjectWrapper* w = other; w && !c; w = w->m_parent)
      if (w->getCollisionShape()->getUserPointer()) c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer());
    if (!c) c = PhysicsWorld::Get().ColliderOf(other->getCollisionObject(), nullptr);
    // One collider can yield several contact points but is listed once.
    if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
};

}  // namespace

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  if (!IsFinite(center) || !std::isfinite(radius) || radius < 0) return out;
  PhysicsWorld& w = PhysicsWorld::Get();
  w.Sync();
  // Radius 0 is valid and acts as a tiny sphere, close to a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // The mark by which addSingleResult tells the probe from the object found, so it must be set
  // before contactTest and match the number there.
  probe.setUserIndex(99);
  SphereOverlap cb;
  cb.triggers = WantTriggers(triggers);
  cb.out = &out;
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(layerMask);
  w.dynamicsWorld().contactTest(&probe, cb);
  return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  // Gathers the full overlap list, so it costs as much as OverlapSphere. An invalid sphere gives
  // false.
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace Engine
