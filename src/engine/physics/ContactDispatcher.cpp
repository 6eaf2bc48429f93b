/*
 * Collect() handles one step: it groups Bullet's contact points into collider pairs, compares them
 * with the pairs remembered in states_ and queues enter, stay and exit events. Deliver() then
 * plays the queue, telling one side of the pair and then the other through DeliverSide(). Events
 * refer to pairs_ and points_ by index, so they have to be delivered before the next Collect()
 * clears those lists. Colliders travel as ids and are looked up again on delivery, because a hook
 * may have destroyed one in between.
 */
#include "engine/physics/ContactDispatcher.h"

#include "engine/core/SafeCall.h"

#include <btBulletDynamicsCommon.h>

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

namespace {

// The smaller id goes into the high half, so (7, 3) and (3, 7) both give 3 << 32 | 7 and a pair
// has one key whichever side Bullet lists first.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// Objects whose components are all physics components have nobody to tell.
bool HasListener(GameObject* o) {
  if (!o) return false;
  for (auto& c : o->components()) {
    Component* p = c.get();
    // Any other component counts as a listener, whether or not it overrides a contact hook.
    if (!dynamic_cast<Collider*>(p) && !dynamic_cast<RigidBody*>(p) && !dynamic_cast<Joint*>(p)) return true;
  }
  return false;
}


}  // namespace

// Cached per collider and body, refreshed when the object's component count changes.
bool ContactDispatcher::Wants(Collider& c) {
  // Generic because colliders and bodies keep the same two cache fields.
  auto cached = [](auto& owner) {
    GameObject* o = owner.gameObject();
    const size_t n = o->components().size();
    if (owner.listenerSnapshot_ != n) {
      owner.listenerSnapshot_ = n;
      owner.hasListener_ = HasListener(o);
    }
    return owner.hasListener_;
  };
  if (cached(c)) return true;
  // A body on the collider's own object would give the answer just found, so only one on another
  // object is asked.
  return c.body_ && c.body_->gameObject() != c.gameObject() && cached(*c.body_);
}

void ContactDispatcher::Clear() {
  // Without its state, a pair that still touches at the next Collect() enters again.
  states_.clear();
  pairs_.clear();
  points_.clear();
  events_.clear();
}

bool ContactDispatcher::Touching(const Collider& a, const Collider& b) const {
  auto it = states_.find(PairKey(a.physicsId(), b.physicsId()));
  return it != states_.end() && it->second.seen == step_;
}

void ContactDispatcher::Collect(btDispatcher& dispatcher, float contactOffset) {
  // The step number stamps each pair seen below; a state left with an older stamp has stopped
  // touching.
  ++step_;
  pairs_.clear();
  points_.clear();
  events_.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // Bullet keeps a manifold while the bounding boxes overlap, so it can be empty.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool anyTrigger = (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const size_t firstPair = pairs_.size();
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      const float dist = pt.getDistance();
      // Solid pairs count as touching across a small gap, triggers only once they meet: with an
      // offset of 0.01, a gap of 0.005 is kept for solids and dropped for triggers.
      if (dist > (anyTrigger ? 0.0f : contactOffset)) continue;
      Collider* a = world_.ColliderFromId(pt.m_partId0);
      Collider* b = world_.ColliderFromId(pt.m_partId1);
      if (!a) a = world_.ColliderOf(o0, nullptr);
      if (!b) b = world_.ColliderOf(o1, nullptr);
      if (!a || !b || a == b) continue;
      if (!a->body_ && !b->body_) continue;  // scenery never reports to scenery
      if (a->body_ == b->body_) continue;     // a body's trigger inside the body itself
      if (!Wants(*a) && !Wants(*b)) continue;  // nobody would hear of it
      const uint32_t ida = a->physicsId(), idb = b->physicsId();
      const uint64_t key = PairKey(ida, idb);
      Pair* pair = nullptr;
      // A body's shape may gather several colliders, so one manifold can hold points of more than
      // one pair.
      for (size_t p = firstPair; p < pairs_.size(); ++p)
        if (pairs_[p].key == key) pair = &pairs_[p];
      if (!pair) {
        Pair np2;
        np2.key = key;
        np2.idA = ida;
        np2.idB = idb;
        np2.trigger = a->isTrigger() || b->isTrigger();
        np2.firstPoint = static_cast<int>(points_.size());
        np2.numPoints = 0;
        np2.impulseOnA = Vector3(0);
        const Vector3 p = FromBt(pt.getPositionWorldOnB());
        // Uses the velocities from before the step, since the solver has already changed the
        // current ones. Spin adds to the motion of the centre of mass: 2 rad/s about z, at a point
        // 1 unit along x, adds 2 units/s along y.
        auto pointVelocity = [&p](const RigidBody* body) {
          if (!body) return Vector3(0);
          return body->preStepVelocity_ + glm::cross(body->preStepAngular_, p - body->preStepCom_);
        };
        np2.relativeVelocityA = pointVelocity(b->body_) - pointVelocity(a->body_);
        pairs_.push_back(np2);
        pair = &pairs_.back();
      }
      // Points of one pair must stay together; a second pair of the same manifold appends
      // after the first, so its points are stored in order of arrival per pair.
      const Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);  // points from B toward A
      const Point point{(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f,
                        normalOnB, dist};
      if (pair->numPoints > 0 && pair->firstPoint + pair->numPoints != static_cast<int>(points_.size())) {
        // Interleaved with another pair: move this pair's points to the end first.
        std::vector<Point> moved(points_.begin() + pair->firstPoint,
                                 points_.begin() + pair->firstPoint + pair->numPoints);
        // Say X owns point 0, Y owns point 1 and X gets another: 0 + 1 is not 2, so X's point is
        // copied to index 2 and the new one lands at 3. Slot 0 stays behind unused. The temporary
        // copy is needed because a vector cannot insert a range of itself.
        pair->firstPoint = static_cast<int>(points_.size());
        points_.insert(points_.end(), moved.begin(), moved.end());
      }
      points_.push_back(point);
      pair->numPoints++;
      // The normal points toward A, so impulses of 2 and 3 along (0, 1, 0) add up to (0, 5, 0) on
      // A. Friction is not part of this sum.
      pair->impulseOnA += normalOnB * pt.getAppliedImpulse();
    }
  }

  for (size_t i = 0; i < pairs_.size(); ++i) {
    const Pair& p = pairs_[i];
    auto [it, inserted] = states_.try_emplace(p.key, State{p.idA, p.idB, p.trigger, step_});
    // A second manifold can bring the same key again; the event then keeps the points of the first
    // one.
    if (!inserted && it->second.seen == step_) continue;  // already seen this step
    const Kind kind = inserted ? Kind::Enter : Kind::Stay;
    if (!inserted) {
      // A pair that turned from contact into trigger (or back) ends and starts again.
      if (it->second.trigger != p.trigger) {
        // The exit carries the old trigger flag, so it reaches the same family of hooks as the
        // enter it closes.
        events_.push_back({Kind::Exit, it->second.trigger, it->second.idA, it->second.idB, -1});
        it->second = State{p.idA, p.idB, p.trigger, step_};
        events_.push_back({Kind::Enter, p.trigger, p.idA, p.idB, static_cast<int>(i)});
        continue;
      }
      it->second.seen = step_;
    }
    events_.push_back({kind, p.trigger, p.idA, p.idB, static_cast<int>(i)});
  }
  for (auto it = states_.begin(); it != states_.end();) {
    // A pair stamped 6 that brings no points in step 7 ends here; erasing it makes a later touch
    // an enter again.
    if (it->second.seen != step_) {
      events_.push_back({Kind::Exit, it->second.trigger, it->second.idA, it->second.idB, -1});
      it = states_.erase(it);
    } else {
      ++it;
    }
  }
}

void ContactDispatcher::FillCollision(Collision& out, const Event& e, bool sideA, Collider& self, Collider& other) const {
  out.collider = &other;
  out.rigidbody = other.body_;
  out.gameObject = other.gameObject();
  out.contacts.clear();
  out.relativeVelocity = Vector3(0);
  out.impulse = Vector3(0);
  // Exits carry pair -1 and so report no contacts, zero velocity and zero impulse.
  if (e.pair < 0 || static_cast<size_t>(e.pair) >= pairs_.size()) return;
  const Pair& p = pairs_[static_cast<size_t>(e.pair)];
  // The stored pair is oriented from its A; flip for the other side.
  const bool selfIsA = (p.idA == self.physicsId());
  (void)sideA;
  // An impulse of (0, 5, 0) on A reads as (0, -5, 0) for B; the normals and the relative velocity
  // flip the same way.
  const float s = selfIsA ? 1.0f : -1.0f;
  out.relativeVelocity = p.relativeVelocityA * s;
  out.impulse = p.impulseOnA * s;
  out.contacts.reserve(static_cast<size_t>(p.numPoints));
  for (int i = 0; i < p.numPoints; ++i) {
    const Point& pt = points_[static_cast<size_t>(p.firstPoint + i)];
    out.contacts.push_back({pt.point, pt.normalOnA * s, pt.separation, &self, &other});
  }
}

void ContactDispatcher::DeliverSide(const Event& e, bool sideA) {
  const uint32_t selfId = sideA ? e.idA : e.idB;
  const uint32_t otherId = sideA ? e.idB : e.idA;
  Collider* self = world_.ColliderFromId(static_cast<int>(selfId));
  Collider* other = world_.ColliderFromId(static_cast<int>(otherId));
  if (!self || !other) return;
  GameObject* receivers[2] = {self->gameObject(), nullptr};
  if (self->body_ && self->body_->gameObject() != self->gameObject()) receivers[1] = self->body_->gameObject();

  Collision collision;
  bool filled = false;
  for (GameObject* r : receivers) {
    if (!r || r->isPendingDestroy() || !HasListener(r)) continue;
    // Hooks may add or remove components, which would upset a loop over the live list, so it runs
    // over references taken beforehand.
    std::vector<Ref<Component>> targets;
    targets.reserve(r->components().size());
    for (auto& c : r->components()) targets.emplace_back(c.get());
    const Ref<GameObject> receiver(r);
    for (auto& ref : targets) {
      // Hooks may destroy anything: look everything up again before each call.
      Component* c = ref.Get();
      self = world_.ColliderFromId(static_cast<int>(selfId));
      other = world_.ColliderFromId(static_cast<int>(otherId));
      if (!c || !self || !other || !receiver.Get() || receiver->isPendingDestroy()) continue;
      if (!c->awoken() || c->isPendingDestroy()) continue;
      if (e.trigger) {
        switch (e.kind) {
          case Kind::Enter: SafeCall(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); }); break;
          case Kind::Stay: SafeCall(*c, "OnTriggerStay", [&] { c->OnTriggerStay(*other); }); break;
          case Kind::Exit: SafeCall(*c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); }); break;
        }
        continue;
      }
      // Built at the first component that needs it and shared by both receivers; trigger events
      // never need one.
      if (!filled) {
        FillCollision(collision, e, sideA, *self, *other);
        filled = true;
      }
      switch (e.kind) {
        case Kind::Enter: SafeCall(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); }); break;
        case Kind::Stay: SafeCall(*c, "OnCollisionStay", [&] { c->OnCollisionStay(collision); }); break;
        case Kind::Exit: SafeCall(*c, "OnCollisionExit", [&] { c->OnCollisionExit(collision); }); break;
      }
    }
  }
}

void ContactDispatcher::Deliver() {
  // Hooks may step nothing, but they may add and remove colliders: work on a copy.
  const std::vector<Event> events = events_;
  for (const Event& e : events) {
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
}

}  // namespace Engine
