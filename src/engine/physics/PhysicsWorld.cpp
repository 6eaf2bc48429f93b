#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BodyBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactDispatcher.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointBreakListener.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

namespace {

constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
std::unique_ptr<PhysicsWorld> gInstance;

Collider* LeafCollider(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent) {
    if (const btCollisionShape* s = w->getCollisionShape(); s && s->getUserPointer())
      return static_cast<Collider*>(s->getUserPointer());
  }
  return nullptr;
}

// Called by Bullet for each new contact point of our objects: tags the point with the two
// colliders (compound children and mesh triangles lose that otherwise) and combines their
// materials the way our materials say.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  Collider* a = LeafCollider(w0);
  Collider* b = LeafCollider(w1);
  cp.m_partId0 = a ? static_cast<int>(a->physicsId()) : 0;
  cp.m_partId1 = b ? static_cast<int>(b->physicsId()) : 0;
  if (a && b) {
    const PhysicsMaterial& ma = a->material();
    const PhysicsMaterial& mb = b->material();
    cp.m_combinedFriction = PhysicsMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction,
                                                     mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicsMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  }
  return true;
}

bool FiniteTransform(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  const btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool FiniteVector(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Bullet's pair cache finds the pairs of a proxy by walking all pairs, so taking many bodies
// out at once (a clear, a burst of expiring fragments) costs bodies x pairs. This one also
// keeps each proxy's partners and visits only those, in the order Bullet's walk would, so
// the pair and manifold lists end up as they would have. (Bullet's own re-sort goes through
// the add and remove below, so the partners stay right.)
class IndexedPairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    cleaned_ = nullptr;
    // The broadphase offers every overlap it sees each step; most are already here.
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() > before) {
      partners_[a].push_back(b);
      partners_[b].push_back(a);
    }
    return pair;
  }

  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override {
    const int before = getNumOverlappingPairs();
    if (a != cleaned_ && b != cleaned_) cleaned_ = nullptr;
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() < before) {
      Unlink(a, b);
      Unlink(b, a);
    }
    return info;
  }

  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    // Bullet removes them lowest index first, and each removal moves the last pair into the
    // freed slot; that pair is one of ours exactly when it is the highest of ours left.
    std::vector<int> at = proxy == cleaned_ ? std::move(cleanedAt_) : IndicesOf(proxy);
    cleaned_ = nullptr;
    size_t lo = 0, hi = at.size();
    auto& pairs = getOverlappingPairArray();
    while (lo < hi) {
      const int i = at[lo];
      removeOverlappingPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1, dispatcher);
      if (i < pairs.size() && (pairs[i].m_pProxy0 == proxy || pairs[i].m_pProxy1 == proxy)) --hi;
      else ++lo;
    }
  }

  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    auto& pairs = getOverlappingPairArray();
    // Removing an object cleans its pairs and then removes them: the second look-up is saved.
    cleaned_ = proxy;
    cleanedAt_ = IndicesOf(proxy);
    for (int i : cleanedAt_) cleanOverlappingPair(pairs[i], dispatcher);
  }

 private:
  void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to) {
    auto it = partners_.find(from);
    if (it == partners_.end()) return;
    auto& list = it->second;
    if (auto pos = std::find(list.begin(), list.end(), to); pos != list.end()) {
      *pos = list.back();
      list.pop_back();
    }
    if (list.empty()) partners_.erase(it);
  }

  std::vector<int> IndicesOf(btBroadphaseProxy* proxy) {
    std::vector<int> at;
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return at;
    const btBroadphasePair* first = &getOverlappingPairArray()[0];
    for (btBroadphaseProxy* other : it->second)
      if (const btBroadphasePair* p = findPair(proxy, other)) at.push_back(static_cast<int>(p - first));
    std::sort(at.begin(), at.end());
    return at;
  }

  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
  btBroadphaseProxy* cleaned_ = nullptr;  // the proxy last cleaned, while its pairs stay put
  std::vector<int> cleanedAt_;
};

// Bullet finds a body to remove from its list of moving bodies by a linear search; the body
// keeps its index here (user index 2) instead, and the list changes exactly as Bullet's
// removal changes it (the last body moves into the gap).
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addRigidBody(btRigidBody* body) override {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (m_nonStaticRigidBodies.size() > before) body->setUserIndex2(before);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (m_nonStaticRigidBodies.size() > before) body->setUserIndex2(before);
  }
  void removeRigidBody(btRigidBody* body) override {
    const int i = body->getUserIndex2();
    auto& list = m_nonStaticRigidBodies;
    if (i >= 0 && i < list.size() && list[i] == body) {
      list.swap(i, list.size() - 1);
      list[i]->setUserIndex2(i);
      list.pop_back();
      body->setUserIndex2(-1);
      btCollisionWorld::removeCollisionObject(body);
    } else {
      btDiscreteDynamicsWorld::removeRigidBody(body);
    }
  }
};

}  // namespace

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  IndexedPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld& PhysicsWorld::Get() {
  if (!gInstance) {
    gInstance.reset(new PhysicsWorld());
    World::Get().AddSystem(gInstance.get());
  }
  return *gInstance;
}

PhysicsWorld* PhysicsWorld::Instance() { return gInstance.get(); }

PhysicsWorld::PhysicsWorld() : dispatch_(std::make_unique<ContactDispatcher>(*this)) {
  layerMasks_.fill(0xFFFFFFFFu);
  CreateBullet();
  gContactAddedCallback = &OnContactAdded;
  order = -10;  // before other systems' FixedStep, so they see this step's poses
}

void PhysicsWorld::CreateBullet() {
  bt_ = std::make_unique<Bullet>();
  bt_->world.setGravity(ToBt(gravity_));
  bt_->world.setInternalTickCallback(&PhysicsWorld::PreTick, this, true);
  // Sleeping scenery does not need its boxes refreshed every step; we refresh moved ones.
  bt_->world.setForceUpdateAllAabbs(false);
  bt_->world.getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold_;
  idTable_.assign(1, nullptr);  // id 0 means "no collider"
  idGeneration_.assign(1, 0);
  freeIds_.clear();
  dispatch_->Clear();
  used_ = false;
}

// Once the last physics component is gone (a scene unloaded, a test's World::Reset), start
// from a fresh Bullet world, so the same scene always simulates the same way.
void PhysicsWorld::RenewIfEmpty() {
  if (used_ && liveBodies_ == 0 && liveColliders_ == 0 && joints_.empty() && !inStep_) {
    CompactLists();
    CreateBullet();
  }
}

void PhysicsWorld::CompactLists() const {
  if (bodyHoles_) {
    size_t w = 0;
    for (RigidBody* b : bodies_) {
      if (!b) continue;
      b->slot_ = w;
      bodies_[w++] = b;
    }
    bodies_.resize(w);
    bodyHoles_ = 0;
  }
  if (colliderHoles_) {
    size_t w = 0;
    for (Collider* c : colliders_) {
      if (!c) continue;
      c->slot_ = w;
      colliders_[w++] = c;
    }
    colliders_.resize(w);
    colliderHoles_ = 0;
  }
}

PhysicsWorld::~PhysicsWorld() {
  CompactLists();
  for (Joint* j : joints_) j->Teardown();
  for (RigidBody* b : bodies_) {
    RemoveBodyFromWorld(*b);
    b->registered_ = false;
  }
  for (Collider* c : colliders_) {
    RemoveOwnObject(*c);
    c->registered_ = false;
  }
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamicsWorld() { return bt_->world; }

// ---------------------------------------------------------------- settings

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!IsFinite(g)) return;
  gravity_ = g;
  bt_->world.setGravity(ToBt(g));
  CompactLists();
  for (RigidBody* b : bodies_) {
    b->ApplyMaterialState();
    b->body_->activate();
  }
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMasks_[a] >> b) & 1u;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warningf("Physics layer out of range: {} / {} (layers are 0..31)", a, b);
    return;
  }
  if (GetLayerCollision(a, b) == collide) return;
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
  RefilterAll();
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return (layer >= 0 && layer < 32) ? layerMasks_[layer] : 0u;
}

void PhysicsWorld::SetLayerCollisionMasks(const std::array<uint32_t, 32>& masks) {
  layerMasks_ = masks;
  // Keep the matrix symmetric: a pair collides only when both rows allow it.
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b)
      if (!((masks[a] >> b) & 1u) || !((masks[b] >> a) & 1u)) layerMasks_[a] &= ~(1u << b);
  RefilterAll();
}

void PhysicsWorld::SetBounceThreshold(float v) {
  if (!std::isfinite(v) || v < 0) return;
  bounceThreshold_ = v;
  bt_->world.getSolverInfo().m_restitutionVelocityThreshold = v;
}

// Filters are read when Bullet pairs objects, so changed layers take effect by re-adding.
void PhysicsWorld::RefilterAll() {
  CompactLists();
  for (RigidBody* b : bodies_) b->layer_ = -1;
  for (Collider* c : colliders_) c->layer_ = -1;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddBody(RigidBody& b) {
  if (b.registered_) return;
  used_ = true;
  b.registered_ = true;
  b.dirty_ = true;
  b.layer_ = -1;
  b.slot_ = bodies_.size();
  bodies_.push_back(&b);
  ++liveBodies_;
  bodyAdded_ = true;
  // Colliders below may now belong to it.
  std::vector<Collider*> below;
  b.gameObject()->GetComponentsInChildren(below, true);
  for (Collider* c : below) c->attachDirty_ = true;
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
  if (!b.registered_) return;
  // Teardown takes each joint off the list.
  while (!b.joints_.empty()) b.joints_.back()->Teardown();
  RemoveBodyFromWorld(b);
  b.registered_ = false;
  bodies_[b.slot_] = nullptr;
  ++bodyHoles_;
  --liveBodies_;
  for (Collider* c : b.attached_) {
    c->body_ = nullptr;
    c->attachDirty_ = true;
  }
  b.attached_.clear();
  b.colliders_.clear();
  RenewIfEmpty();
}

void PhysicsWorld::QueueBody(RigidBody& b) {
  b.dirty_ = true;
  if (!b.registered_) return;
  // A changed shape must never be seen by Bullet half-built: take the body out now.
  if (!inStep_) RemoveBodyFromWorld(b);
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.registered_) return;
  used_ = true;
  c.registered_ = true;
  uint32_t slot;
  if (!freeIds_.empty()) {
    slot = freeIds_.back();
    freeIds_.pop_back();
  } else {
    slot = static_cast<uint32_t>(idTable_.size());
    idTable_.push_back(nullptr);
    idGeneration_.push_back(0);
  }
  idTable_[slot] = &c;
  c.id_ = slot | (static_cast<uint32_t>(idGeneration_[slot] & 0x7FF) << kSlotBits);
  c.attachDirty_ = true;
  c.layer_ = -1;
  SetColliderBody(c, nullptr);
  c.slot_ = colliders_.size();
  colliders_.push_back(&c);
  ++liveColliders_;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.registered_) return;
  if (RigidBody* b = c.body_) {
    const bool wasPart = std::find(b->colliders_.begin(), b->colliders_.end(), &c) != b->colliders_.end();
    if (wasPart) {
      std::erase(b->colliders_, &c);
      QueueBody(*b);
    }
  }
  RemoveOwnObject(c);
  c.object_.reset();
  SetColliderBody(c, nullptr);
  c.registered_ = false;
  const uint32_t slot = c.id_ & kSlotMask;
  if (slot < idTable_.size() && idTable_[slot] == &c) {
    idTable_[slot] = nullptr;
    idGeneration_[slot]++;
    freeIds_.push_back(slot);
  }
  c.id_ = 0;
  colliders_[c.slot_] = nullptr;
  ++colliderHoles_;
  --liveColliders_;
  RenewIfEmpty();
}

void PhysicsWorld::AddJoint(Joint& j) {
  used_ = true;
  if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  j.Teardown();
  std::erase(joints_, &j);
  RenewIfEmpty();
}

Collider* PhysicsWorld::ColliderFromId(int id) const {
  if (id <= 0) return nullptr;
  const uint32_t u = static_cast<uint32_t>(id);
  const uint32_t slot = u & kSlotMask;
  if (slot >= idTable_.size()) return nullptr;
  Collider* c = idTable_[slot];
  return (c && c->id_ == u) ? c : nullptr;
}

RigidBody* PhysicsWorld::BodyOf(const btCollisionObject* o) {
  if (!o || o->getUserIndex() != 1) return nullptr;
  return static_cast<RigidBody*>(o->getUserPointer());
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, const btCollisionShape* leaf) const {
  if (leaf && leaf->getUserPointer()) return static_cast<Collider*>(leaf->getUserPointer());
  if (!o) return nullptr;
  if (o->getUserIndex() == 2) return static_cast<Collider*>(o->getUserPointer());
  if (RigidBody* b = BodyOf(o); b && !b->colliders_.empty()) return b->colliders_.front();
  return nullptr;
}

void PhysicsWorld::OnObjectDestroyed(GameObject&) {}

void PhysicsWorld::OnComponentDestroyed(Component& c) {
  // Normally OnDisable has removed it already; this covers components never enabled.
  if (auto* b = dynamic_cast<RigidBody*>(&c)) RemoveBody(*b);
  else if (auto* col = dynamic_cast<Collider*>(&c)) RemoveCollider(*col);
  else if (auto* j = dynamic_cast<Joint*>(&c)) RemoveJoint(*j);
}

// ---------------------------------------------------------------- Bullet objects

void PhysicsWorld::RemoveBodyFromWorld(RigidBody& b) {
  if (!b.inWorld_) return;
  bt_->world.removeRigidBody(b.body_.get());
  b.inWorld_ = false;
}

void PhysicsWorld::AddBodyToWorld(RigidBody& b) {
  if (b.inWorld_) return;
  const int layer = std::clamp(b.gameObject()->layer(), 0, 31);
  b.layer_ = b.gameObject()->layer();
  const int group = static_cast<int>(1u << layer);
  // A body without colliders (a walking root, a pivot) has nothing to collide with: keeping
  // it out of every pair saves the broadphase and the dispatcher their work on it.
  const bool shaped = b.body_->getCollisionShape() != b.emptyShape_.get();
  const int mask = b.detectCollisions_ && shaped ? static_cast<int>(layerMasks_[layer]) : 0;
  bt_->world.addRigidBody(b.body_.get(), group, mask);
  b.inWorld_ = true;
}

void PhysicsWorld::RemoveOwnObject(Collider& c) {
  if (!c.objectInWorld_) return;
  bt_->world.removeCollisionObject(c.object_.get());
  c.objectInWorld_ = false;
}

// Static scenery and triggers: a collision object of the collider's own.
void PhysicsWorld::PlaceOwnObject(Collider& c) {
  RemoveOwnObject(c);
  const Collider::Built& built = c.EnsureShape(false);
  if (!c.object_) c.object_ = std::make_unique<btCollisionObject>();
  btCollisionObject* o = c.object_.get();
  o->setCollisionShape(built.shape);
  o->setUserPointer(&c);
  o->setUserIndex(2);
  o->setWorldTransform(ToBt(c.WorldCenter(), c.WorldShapeRotation()));
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c.body_) {
    // Rides on a body: kinematic, so it is tested against scenery too and never sleeps.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  o->setCollisionFlags(flags);
  o->setFriction(c.material_.dynamicFriction);
  o->setRestitution(c.material_.bounciness);
  const int layer = std::clamp(c.gameObject()->layer(), 0, 31);
  c.layer_ = c.gameObject()->layer();
  bt_->world.addCollisionObject(o, static_cast<int>(1u << layer), static_cast<int>(layerMasks_[layer]));
  c.objectInWorld_ = true;
  c.stamp_ = c.transform().changeStamp();
  c.ReleaseRetired();
}

void PhysicsWorld::AttachCollider(Collider& c) {
  RigidBody* body = nullptr;
  for (GameObject* o = c.gameObject(); o && !body; o = o->parent()) {
    for (auto& comp : o->components()) {
      auto* b = dynamic_cast<RigidBody*>(comp.get());
      if (b && b->registered_) {
        body = b;
        break;
      }
    }
  }
  if (c.body_ && c.body_ != body) {
    if (std::find(c.body_->colliders_.begin(), c.body_->colliders_.end(), &c) != c.body_->colliders_.end()) {
      std::erase(c.body_->colliders_, &c);
      QueueBody(*c.body_);
    }
  }
  SetColliderBody(c, body);
  c.parentSnapshot_ = c.gameObject()->parent();
  c.attachDirty_ = false;
  const bool part = body && !c.isTrigger_;
  if (body) {
    auto& list = body->colliders_;
    const bool listed = std::find(list.begin(), list.end(), &c) != list.end();
    if (part && !listed) {
      list.push_back(&c);
      QueueBody(*body);
    } else if (!part && listed) {
      std::erase(list, &c);
      QueueBody(*body);
    }
  }
  if (part) {
    RemoveOwnObject(c);
  } else {
    PlaceOwnObject(c);
  }
}

void PhysicsWorld::SyncCollider(Collider& c) {
  if (c.gameObject()->parent() != c.parentSnapshot_) c.attachDirty_ = true;
  if (c.attachDirty_) {
    AttachCollider(c);
    return;
  }
  const bool part = c.body_ && !c.isTrigger_;
  if (part) {
    if (c.shapeDirty_ || c.ContentChanged()) QueueBody(*c.body_);
    return;
  }
  if (c.shapeDirty_ || c.ContentChanged() || c.gameObject()->layer() != c.layer_ || !c.objectInWorld_) {
    PlaceOwnObject(c);
    return;
  }
  if (c.transform().changeStamp() != c.stamp_) {
    if (c.transform().lossyScale() != c.builtScale_) {
      c.MarkShapeDirty();
      PlaceOwnObject(c);
      return;
    }
    c.object_->setWorldTransform(ToBt(c.WorldCenter(), c.WorldShapeRotation()));
    bt_->world.updateSingleAabb(c.object_.get());
    c.stamp_ = c.transform().changeStamp();
  }
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
  RemoveBodyFromWorld(b);
  BodyBuilder::Build(b);
  AddBodyToWorld(b);
  b.stamp_ = b.transform().changeStamp();
  for (Collider* c : b.colliders_) c->ReleaseRetired();
  b.body_->activate(true);
}

void PhysicsWorld::SetColliderBody(Collider& c, RigidBody* body) {
  if (c.body_ == body) return;
  if (c.body_) std::erase(c.body_->attached_, &c);
  c.body_ = body;
  if (body) body->attached_.push_back(&c);
}

// A pose from game code (a build or a teleport) that is not finite would put infinities into
// Bullet, which then drops the body from the simulation for good (its bounds overflow). The
// body goes back to its last finite pose instead, or, never having had one, is removed.
bool PhysicsWorld::KeepFinite(RigidBody& b) {
  Transform& t = b.transform();
  if (IsFinite(t.position()) && IsFinite(t.rotation())) return true;
  if (b.hasFinitePose_) {
    t.SetPositionAndRotation(b.lastFinitePosition_, b.lastFiniteRotation_);
    if (IsFinite(t.position()) && IsFinite(t.rotation())) {
      if (!b.warnedNonFiniteStep_)
        Log::Warningf("RigidBody on '{}' was moved to a non-finite pose; put back at its last finite pose",
                      b.gameObject()->name());
      b.warnedNonFiniteStep_ = true;
      return true;
    }
  }
  Log::Warningf("RigidBody on '{}' has a non-finite pose and {}; removed", b.gameObject()->name(),
                b.hasFinitePose_ ? "cannot go back to its last finite one" : "never had a finite one");
  RemoveBodyFromWorld(b);
  b.lost_ = true;
  World::Destroy(b.gameObject());
  return false;
}

void PhysicsWorld::Sync(bool forStep) {
  CompactLists();
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (Collider* c = colliders_[i]) SyncCollider(*c);

  SortBodies();
  // Undo our own interpolated writes before anything compares poses.
  WritePoses(Pass::Restore);
  for (RigidBody* b : bodies_) {
    Transform& t = b->transform();
    if (b->lost_) continue;
    if ((b->dirty_ || t.changeStamp() != b->stamp_) && !KeepFinite(*b)) continue;
    if (b->gameObject()->layer() != b->layer_ && b->inWorld_) {
      RemoveBodyFromWorld(*b);
    }
    if (!b->dirty_ && t.changeStamp() != b->stamp_) {
      // Moved by game code. A new scale means new shapes; else a teleport.
      for (Collider* c : b->colliders_)
        if (c->transform().lossyScale() != c->builtScale_) b->dirty_ = true;
      if (!b->dirty_) {
        const btTransform pose = ToBt(t.position() + t.rotation() * b->comOffset_, t.rotation());
        btRigidBody* rb = b->body_.get();
        if (b->isKinematic_) {
          rb->setWorldTransform(pose);  // swept from the last pose: it pushes what it meets
          rb->activate(true);
        } else {
          rb->setCenterOfMassTransform(pose);
          rb->activate(true);
        }
        if (b->inWorld_) bt_->world.updateSingleAabb(rb);
        b->currPosition_ = b->prevPosition_ = t.position();
        b->currRotation_ = b->prevRotation_ = t.rotation();
        b->stamp_ = t.changeStamp();
      }
    }
    if (b->dirty_) RebuildBody(*b);
    if (!b->inWorld_) AddBodyToWorld(*b);
    if (b->hasMoveTarget_) {
      b->hasMoveTarget_ = false;
      b->movedThisStep_ = true;
      b->body_->setWorldTransform(ToBt(b->movePosition_ + b->moveRotation_ * b->comOffset_, b->moveRotation_));
      b->body_->activate(true);
    }
  }
  if (forStep)
    for (Joint* j : joints_) j->Prepare(lastDt_);
}

void PhysicsWorld::SyncForQuery() {
  if (queryBatch_ == 0) Sync();
}

void PhysicsWorld::BeginQueryBatch() {
  if (queryBatch_++ == 0) Sync();
}

void PhysicsWorld::EndQueryBatch() {
  if (queryBatch_ > 0) --queryBatch_;
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::PreTick(btDynamicsWorld* world, float dt) {
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  self->SolveJoints(dt);
}

void PhysicsWorld::SolveJoints(float dt) {
  for (Joint* j : joints_) j->Solve(dt);
}

namespace {
double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  const double t0 = NowMs();
  inStep_ = true;
  lastDt_ = dt;
  Sync(true);
  for (RigidBody* b : bodies_) {
    btRigidBody* rb = b->body_.get();
    if (b->appliedDampingDt_ != dt) b->ApplyMaterialState();  // drag depends on the step
    if (!b->isKinematic_ && rb->isActive()) {
      const btVector3 w = rb->getAngularVelocity();
      const float len = w.length();
      if (len > b->maxAngularVelocity_ && len > 0) rb->setAngularVelocity(w * (b->maxAngularVelocity_ / len));
    }
    b->preStepVelocity_ = FromBt(rb->getLinearVelocity());
    b->preStepAngular_ = FromBt(rb->getAngularVelocity());
    b->preStepCom_ = FromBt(rb->getCenterOfMassPosition());
  }
  const double t1 = NowMs();
  bt_->world.stepSimulation(dt, 0, dt);
  const double t2 = NowMs();
  WriteBack(dt);
  ++stepCount_;
  dispatch_->Collect(bt_->dispatcher, contactOffset_);
  inStep_ = false;
  CheckJoints(dt);
  dispatch_->Deliver();
  stats_.bulletMs += t2 - t1;
  stats_.totalMs += NowMs() - t0;
  stats_.steps++;
}

void PhysicsWorld::WriteBack(float) {
  for (RigidBody* b : bodies_) {
    if (!b->inWorld_) continue;
    btRigidBody* rb = b->body_.get();
    b->prevPosition_ = b->currPosition_;
    b->prevRotation_ = b->currRotation_;
    b->poseChanged_ = false;
    if (b->isKinematic_) {
      // A kinematic body moves only by MovePosition / MoveRotation or its transform.
      if (b->movedThisStep_) {
        b->movedThisStep_ = false;
        const btTransform& pose = rb->getWorldTransform();
        b->currRotation_ = glm::normalize(FromBt(pose.getRotation()));
        b->currPosition_ = FromBt(pose.getOrigin()) - b->currRotation_ * b->comOffset_;
        b->poseChanged_ = true;
      }
      continue;
    }
    if (rb->getActivationState() == ISLAND_SLEEPING) continue;
    const btTransform& pose = rb->getWorldTransform();
    if (!FiniteTransform(pose) || !FiniteVector(rb->getLinearVelocity()) || !FiniteVector(rb->getAngularVelocity())) {
      if (!b->warnedNonFiniteStep_) {
        Log::Warningf("RigidBody on '{}' became non-finite; stopped at its last finite pose", b->gameObject()->name());
        b->warnedNonFiniteStep_ = true;
      }
      rb->setCenterOfMassTransform(
          ToBt(b->lastFinitePosition_ + b->lastFiniteRotation_ * b->comOffset_, b->lastFiniteRotation_));
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
      rb->clearForces();
      b->currPosition_ = b->lastFinitePosition_;
      b->currRotation_ = b->lastFiniteRotation_;
    } else {
      const Quaternion r = glm::normalize(FromBt(pose.getRotation()));
      b->currRotation_ = r;
      b->currPosition_ = FromBt(pose.getOrigin()) - r * b->comOffset_;
      b->lastFinitePosition_ = b->currPosition_;
      b->lastFiniteRotation_ = b->currRotation_;
      b->hasFinitePose_ = true;
    }
    b->poseChanged_ = true;
  }
  WritePoses(Pass::Simulated);
}

void PhysicsWorld::SortBodies() {
  if (!bodyAdded_ && sortedAtReparent_ == GameObject::reparentCount()) return;
  bodyAdded_ = false;
  sortedAtReparent_ = GameObject::reparentCount();
  auto depth = [](RigidBody* b) {
    int d = 0;
    for (GameObject* o = b->gameObject()->parent(); o; o = o->parent()) ++d;
    return d;
  };
  bool sorted = true;
  int prev = -1;
  for (RigidBody* b : bodies_) {
    b->depth_ = depth(b);
    if (b->depth_ < prev) sorted = false;
    prev = b->depth_;
  }
  if (!sorted) {
    std::stable_sort(bodies_.begin(), bodies_.end(), [](RigidBody* a, RigidBody* b) { return a->depth_ < b->depth_; });
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = i;
  }
}

// Writing a body's pose moves the transforms of everything below it, bodies included. So
// poses are written parents first, a body moved only by its parent's write gets its own pose
// back, and the stamps of all bodies game code has not touched are taken afterwards.
void PhysicsWorld::WritePoses(Pass pass) {
  const float dt = lastDt_ > 0 ? lastDt_ : Time::fixedDeltaTime;
  // Nothing blended is shown: restoring would write nothing (queries restore before each look).
  if (pass == Pass::Restore && !interpolated_) return;
  const float alpha = std::clamp(static_cast<float>((Time::time() - Time::fixedTime()) / dt), 0.0f, 1.0f);
  CompactLists();
  const size_t n = bodies_.size();
  clean_.assign(n, 0);
  before_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    RigidBody* b = bodies_[i];
    const uint64_t st = b->transform().changeStamp();
    before_[i] = st;
    clean_[i] = b->inWorld_ && (st == b->stamp_ || (b->interpStamp_ != ~0ull && st == b->interpStamp_));
  }
  for (size_t i = 0; i < n; ++i) {
    if (!clean_[i]) continue;
    RigidBody* b = bodies_[i];
    Transform& t = b->transform();
    const bool interpolating = b->interpolation_ != RigidbodyInterpolation::None && !b->isKinematic_;
    bool write = false;
    Vector3 p = b->currPosition_;
    Quaternion r = b->currRotation_;
    switch (pass) {
      case Pass::Simulated: write = b->poseChanged_; break;
      case Pass::Restore: write = b->interpStamp_ != ~0ull && before_[i] == b->interpStamp_; break;
      case Pass::Interpolate:
        if (interpolating) {
          write = true;
          if (b->interpolation_ == RigidbodyInterpolation::Interpolate) {
            p = b->prevPosition_ + (b->currPosition_ - b->prevPosition_) * alpha;
            r = glm::slerp(b->prevRotation_, b->currRotation_, alpha);
          } else {
            p = b->currPosition_ + FromBt(b->body_->getLinearVelocity()) * (alpha * dt);
          }
        }
        break;
    }
    // Moved only because an ancestor was just written: put it back where physics has it.
    if (write || t.changeStamp() != before_[i]) t.SetPositionAndRotation(p, r);
  }
  for (size_t i = 0; i < n; ++i) {
    if (!clean_[i]) continue;
    RigidBody* b = bodies_[i];
    const uint64_t st = b->transform().changeStamp();
    const bool interpolated = pass == Pass::Interpolate && b->interpolation_ != RigidbodyInterpolation::None &&
                              !b->isKinematic_;
    if (interpolated) {
      b->interpStamp_ = st;
    } else {
      b->stamp_ = st;
      b->interpStamp_ = ~0ull;
    }
  }
  interpolated_ = false;
  for (size_t i = 0; i < n && !interpolated_; ++i) interpolated_ = bodies_[i]->interpStamp_ != ~0ull;
}

void PhysicsWorld::CheckJoints(float dt) {
  std::vector<std::pair<Ref<Joint>, float>> broken;
  for (Joint* j : joints_) {
    if (j->CheckBreak(dt)) broken.emplace_back(Ref<Joint>(j), j->currentForce());
  }
  for (auto& [ref, force] : broken) {
    Joint* j = ref.Get();
    if (!j) continue;
    j->Teardown();
    std::vector<Ref<Component>> listeners;
    for (auto& c : j->gameObject()->components())
      if (dynamic_cast<JointBreakListener*>(c.get())) listeners.emplace_back(c.get());
    for (auto& l : listeners) {
      Component* c = l.Get();
      if (!c || c->isPendingDestroy() || !ref.Get()) continue;
      try {
        dynamic_cast<JointBreakListener*>(c)->OnJointBreak(force, *j);
      } catch (const std::exception& e) {
        Log::Errorf("{}.OnJointBreak failed: {}", c->TypeName(), e.what());
      }
    }
    if (Joint* still = ref.Get()) World::Destroy(still);
  }
}

// ---------------------------------------------------------------- interpolation

void PhysicsWorld::EarlyUpdate() {
  // Game code sees the simulated poses, not the blended ones shown last frame.
  WritePoses(Pass::Restore);
}

void PhysicsWorld::PreLateUpdate() { WritePoses(Pass::Interpolate); }

}  // namespace Engine
