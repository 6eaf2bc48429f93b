#include "engine/physics/BodyBuilder.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

void BodyBuilder::Build(RigidBody& b) {
  btRigidBody* rb = b.body_.get();
  const Transform& t = b.transform();
  const Vector3 pos = t.position();
  const Quaternion rot = t.rotation();
  const Quaternion invRot = glm::inverse(rot);
  const bool convex = !b.isKinematic_;

  struct Child {
    btCollisionShape* shape;
    Vector3 pos;
    Quaternion rot;
    float volume;
  };
  std::vector<Child> children;
  children.reserve(b.colliders_.size());
  float totalVolume = 0;
  for (Collider* c : b.colliders_) {
    const Collider::Built& built = c->EnsureShape(convex);
    const Transform& ct = c->transform();
    Child ch;
    ch.shape = built.shape;
    ch.pos = invRot * (ct.position() + ct.rotation() * built.offset - pos);
    ch.rot = glm::normalize(invRot * ct.rotation() * built.rotation);
    ch.volume = built.volume;
    totalVolume += ch.volume;
    children.push_back(ch);
  }

  Vector3 com(0);
  if (b.customCenterOfMass_) {
    com = b.centerOfMass_;
  } else if (!children.empty()) {
    if (totalVolume > 0) {
      for (auto& ch : children) com += ch.pos * (ch.volume / totalVolume);
    } else {
      for (auto& ch : children) com += ch.pos / static_cast<float>(children.size());
    }
    b.centerOfMass_ = com;
  } else if (b.generation_ > 0) {
    // A body stripped of its colliders keeps the mass it had where it had it: moving the
    // centre to the origin would wrench whatever is jointed to it.
    com = b.centerOfMass_;
  }

  // Keep the motion of the object: the new centre moves with the old one's velocity field.
  const Vector3 oldComWorld = FromBt(rb->getCenterOfMassPosition());
  const Vector3 newComWorld = pos + rot * com;
  btVector3 linVel = rb->getLinearVelocity();
  const btVector3 angVel = rb->getAngularVelocity();
  if (b.generation_ > 0) linVel += angVel.cross(ToBt(newComWorld - oldComWorld));

  btCollisionShape* shape = b.emptyShape_.get();
  const bool single = children.size() == 1 && glm::length(children[0].pos - com) < 1e-6f &&
                      std::abs(std::abs(children[0].rot.w) - 1.0f) < 1e-6f;
  if (single) {
    shape = children[0].shape;
    b.compound_.reset();
  } else if (!children.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
    for (auto& ch : children) compound->addChildShape(ToBt(ch.pos - com, ch.rot), ch.shape);
    b.compound_ = std::move(compound);
    shape = b.compound_.get();
  } else {
    b.compound_.reset();
  }
  rb->setCollisionShape(shape);

  // Inertia: each child's own about its centre, turned into the body frame, plus its offset.
  Vector3 inertia(0);
  if (children.empty()) {
    inertia = b.generation_ > 0 ? b.inertia_ : Vector3(0.1f * b.mass_);
  } else {
    for (auto& ch : children) {
      const float m = totalVolume > 0 ? b.mass_ * ch.volume / totalVolume : b.mass_ / children.size();
      btVector3 li(0, 0, 0);
      ch.shape->calculateLocalInertia(m, li);
      const glm::mat3 r = glm::mat3_cast(ch.rot);
      const glm::mat3 local = r * glm::mat3(glm::vec3(li.x(), 0, 0), glm::vec3(0, li.y(), 0), glm::vec3(0, 0, li.z())) *
                              glm::transpose(r);
      const Vector3 d = ch.pos - com;
      inertia += Vector3(local[0][0], local[1][1], local[2][2]) +
                 m * Vector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y);
    }
    inertia = glm::max(inertia, Vector3(1e-6f));
  }
  b.inertia_ = inertia;

  int flags = rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.isKinematic_) {
    rb->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    // Not DISABLE_DEACTIVATION: Bullet wakes every body touching an awake kinematic one at each
    // step, so a still wall or machine would keep the pile at its foot (and all that pile
    // touches) simulated for ever. A kinematic body sleeps like any other once it stops, and
    // the world wakes it whenever it is moved.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    linVel = btVector3(0, 0, 0);
  } else {
    rb->setMassProps(b.mass_, ToBt(inertia));
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  rb->updateInertiaTensor();

  // Continuous detection sweeps a sphere inside the body once it moves more than half its size.
  if (b.collisionMode_ != CollisionDetectionMode::Discrete && !children.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 ext = (mx - mn) * 0.5f;
    const float r = std::max(0.005f, std::min({ext.x(), ext.y(), ext.z()}));
    rb->setCcdMotionThreshold(r * 0.5f);
    rb->setCcdSweptSphereRadius(r * 0.8f);
  } else {
    rb->setCcdMotionThreshold(0);
    rb->setCcdSweptSphereRadius(0);
  }

  const btTransform comPose = ToBt(newComWorld, rot);
  rb->setCenterOfMassTransform(comPose);
  rb->setLinearVelocity(linVel);
  rb->setAngularVelocity(b.isKinematic_ ? btVector3(0, 0, 0) : angVel);
  if (glm::length(com - b.comOffset_) > 1e-6f || b.generation_ == 0) b.generation_++;
  b.comOffset_ = com;
  b.appliedDampingDt_ = 0;
  b.ApplyMaterialState();
  if (IsFinite(pos) && IsFinite(rot)) {
    b.lastFinitePosition_ = pos;
    b.lastFiniteRotation_ = rot;
    b.hasFinitePose_ = true;
  }
  b.prevPosition_ = b.currPosition_ = pos;
  b.prevRotation_ = b.currRotation_ = rot;
  b.dirty_ = false;
}

}  // namespace Engine
