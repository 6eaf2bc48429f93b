/*
 * Keeps a joint's Bullet constraint in line with its settings. The setters here store a value and
 * mark the joint dirty; Prepare(), run before a step, rebuilds the constraint when a setting, a
 * body or a body's generation has changed. CheckBreak(), run after the step, reports a break once.
 * Teardown() undoes what Prepare() built but leaves the frames cached by FrameIn(), so a rebuild
 * can keep the rest pose.
 */
#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

Joint::Joint() = default;

// Joints that work through Solve() keep this version; Prepare() copes with the null.
std::unique_ptr<btTypedConstraint> Joint::CreateConstraint(RigidBody&, RigidBody*) { return nullptr; }

Joint::~Joint() {
  if (auto* w = PhysicsWorld::Instance(); w && registered_) w->RemoveJoint(*this);
}

void Joint::OnEnable() {
  PhysicsWorld::Get().AddJoint(*this);
  registered_ = true;
  dirty_ = true;
}

void Joint::OnDisable() {
  if (auto* w = PhysicsWorld::Instance()) w->RemoveJoint(*this);
  registered_ = false;
}

void Joint::SetConnectedBody(RigidBody* body) {
  if (body == connectedBody_.Get()) return;
  connectedBody_ = Ref<RigidBody>(body);
  dirty_ = framesDirty_ = true;
}

void Joint::SetAnchor(const Vector3& a) {
  if (!IsFinite(a)) return;
  anchor_ = a;
  dirty_ = framesDirty_ = true;
  // The connected anchor was derived from the old anchor, so Prepare() has to derive it again.
  if (autoConfigure_) anchorConfigured_ = false;
}

void Joint::SetConnectedAnchor(const Vector3& a) {
  if (!IsFinite(a)) return;
  connectedAnchor_ = a;
  dirty_ = framesDirty_ = true;
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  anchorConfigured_ = false;
  dirty_ = framesDirty_ = true;
}

void Joint::SetBreakForce(float f) {
  // std::max below would turn NaN into 0, a joint that breaks at the least load; the old limit
  // stays instead.
  if (std::isnan(f)) return;
  breakForce_ = std::max(0.0f, f);
  dirty_ = true;
}

void Joint::SetBreakTorque(float t) {
  if (std::isnan(t)) return;
  breakTorque_ = std::max(0.0f, t);
  dirty_ = true;
}

void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  dirty_ = true;
}

RigidBody* Joint::ownBody() const {
  RigidBody* b = gameObject() ? gameObject()->GetComponent<RigidBody>() : nullptr;
  return b;
}

Vector3 Joint::WorldAnchor() const { return transform().TransformPoint(anchor_); }

Vector3 Joint::WorldConnectedAnchor() const {
  if (RigidBody* other = connectedBody()) return other->transform().TransformPoint(connectedAnchor_);
  return connectedAnchor_;
}

btTransform Joint::FrameIn(int side, const RigidBody* body, const Vector3& worldPoint, const Vector3& primary,
                           const Vector3& secondary, int primaryIndex) {
  if (!frameCached_[side]) {
    const Quaternion ownRot = transform().rotation();
    Vector3 p = Normalized(ownRot * primary);
    if (glm::dot(p, p) < 0.5f) p = ownRot * Vec3::right;
    Vector3 s = ownRot * secondary;
    s = s - p * glm::dot(s, p);
    // The secondary runs along the primary here, so world up takes its place, or right when p is
    // within about 26 degrees of vertical. Removing the part along p keeps s perpendicular.
    if (glm::dot(s, s) < 1e-8f) s = std::abs(p.y) < 0.9f ? Vec3::up - p * p.y : Vec3::right - p * p.x;
    s = glm::normalize(s);
    const Vector3 t = glm::cross(p, s);
    glm::mat3 m;
    // The axes fill the columns cyclically: with primaryIndex 2, p goes to column 2, s to column 0
    // and t to column 1.
    m[primaryIndex] = p;
    m[(primaryIndex + 1) % 3] = s;
    m[(primaryIndex + 2) % 3] = t;
    // Left-handed order may flip the third axis; keep the basis a rotation.
    if (glm::determinant(m) < 0) m[(primaryIndex + 2) % 3] = -t;
    const Quaternion worldRot = glm::quat_cast(m);
    if (body) {
      const Quaternion inv = glm::inverse(body->rotation());
      framePos_[side] = inv * (worldPoint - body->position());
      frameRot_[side] = glm::normalize(inv * worldRot);
    } else {
      framePos_[side] = worldPoint;
      frameRot_[side] = worldRot;
    }
    frameCached_[side] = true;
  }
  if (!body) return ToBt(framePos_[side], frameRot_[side]);
  // The centre-of-mass frame is the object's frame moved by the centre of mass.
  return ToBt(framePos_[side] - body->comOffset(), frameRot_[side]);
}

void Joint::ConfigureConnectedAnchor() {
  const Vector3 world = WorldAnchor();
  RigidBody* other = connectedBody();
  connectedAnchor_ = other ? other->transform().InverseTransformPoint(world) : world;
  anchorConfigured_ = true;
}

void Joint::Teardown() {
  if (constraint_) {
    // Bullet's world holds a plain pointer, so the constraint has to leave it before being freed.
    if (auto* w = PhysicsWorld::Instance()) w->dynamicsWorld().removeConstraint(constraint_.get());
    constraint_.reset();
  }
  if (ignoreSet_) {
    if (builtOwn_ && builtOther_) {
      builtOwn_->handle()->setIgnoreCollisionCheck(builtOther_->handle(), false);
      builtOther_->handle()->setIgnoreCollisionCheck(builtOwn_->handle(), false);
    }
    ignoreSet_ = false;
  }
  if (builtOwn_) std::erase(builtOwn_->joints_, this);
  if (builtOther_) std::erase(builtOther_->joints_, this);
  builtOwn_ = builtOther_ = nullptr;
  dirty_ = true;
}

void Joint::Prepare(float dt) {
  if (broken_) return;
  RigidBody* own = ownBody();
  RigidBody* other = connectedBody();
  // A joint connected to its own body is tied to the world instead.
  if (other == own) other = nullptr;
  if (!own) {
    if (!warnedNoBody_) {
      Log::Warningf("{} on '{}' needs a RigidBody on the same object", TypeName(), gameObject()->name());
      warnedNoBody_ = true;
    }
    if (builtOwn_) Teardown();
    return;
  }
  if (autoConfigure_ && (!anchorConfigured_ || other != builtOther_)) ConfigureConnectedAnchor();
  const bool changed = dirty_ || own != builtOwn_ || other != builtOther_ || own->generation() != builtOwnGen_ ||
                       (other && other->generation() != builtOtherGen_);
  if (!changed) return;
  // New anchors, axes or bodies take new frames; a rebuilt body keeps the old ones.
  if (framesDirty_ || own != builtOwn_ || other != builtOther_) frameCached_[0] = frameCached_[1] = false;
  framesDirty_ = false;
  // Has to follow the frame check above: it clears builtOwn_ and builtOther_, which would make
  // every rebuild look like a change of bodies.
  Teardown();
  constraint_ = CreateConstraint(*own, other);
  auto* world = &PhysicsWorld::Get().dynamicsWorld();
  if (constraint_) {
    // Bullet compares impulses, so 100 N over a step of 0.02 s becomes a threshold of 2 N*s.
    if (std::isfinite(breakForce_)) constraint_->setBreakingImpulseThreshold(breakForce_ * dt);
    if (!feedback_) feedback_ = std::make_unique<btJointFeedback>();
    constraint_->setJointFeedback(feedback_.get());
    constraint_->enableFeedback(true);
    world->addConstraint(constraint_.get(), !enableCollision_);
  } else if (other && !enableCollision_) {
    // With no constraint to carry the no-collision flag, each body is told to ignore the other;
    // ignoreSet_ lets Teardown() take that back.
    own->handle()->setIgnoreCollisionCheck(other->handle(), true);
    other->handle()->setIgnoreCollisionCheck(own->handle(), true);
    ignoreSet_ = true;
  }
  builtOwn_ = own;
  builtOther_ = other;
  // So a body going away takes down the joints built on it without a search.
  own->joints_.push_back(this);
  if (other) other->joints_.push_back(this);
  builtOwnGen_ = own->generation();
  builtOtherGen_ = other ? other->generation() : 0;
  dirty_ = false;
  // A sleeping body would not respond to the new joint until something else woke it.
  own->WakeUp();
  if (other) other->WakeUp();
}

bool Joint::CheckBreak(float dt) {
  if (breakReported_) return false;
  if (constraint_ && !broken_) {
    if (dt > 0) currentForce_ = std::abs(constraint_->getAppliedImpulse()) / dt;
    // Bullet disables a constraint whose impulse passed its threshold, which is how a force break
    // shows here.
    if (!constraint_->isEnabled()) broken_ = true;
    if (!broken_ && std::isfinite(breakTorque_) && dt > 0) {
      // Bullet's threshold does not cover torque, so that limit is compared here.
      const btJointFeedback* fb = constraint_->getJointFeedback();
      if (fb && fb->m_appliedTorqueBodyA.length() > breakTorque_) broken_ = true;
    }
  }
  // From now on the method returns false, so a break, including one raised through Break(), is
  // reported once.
  if (broken_) breakReported_ = true;
  return broken_;
}

}  // namespace Engine
