/*
 * Manages the Bullet shape of a collider and its registration with the physics world. Enabling
 * registers it, and changes of shape only set dirty flags; EnsureShape then rebuilds through the
 * subclass's CreateShape and caches the result in built_. The world-space helpers read that cache,
 * so they use the offset and rotation of the last build.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Engine {

Collider::Collider() = default;

// Call only once neither a body nor a compound refers to the old shape, since this destroys it.
void Collider::ReleaseRetired() { retiredShape_.reset(); }

Collider::~Collider() {
  if (auto* w = PhysicsWorld::Instance(); w && registered_) w->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(*this); }

void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::Instance()) w->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  attachDirty_ = true;
  MarkShapeDirty();
}

void Collider::SetMaterial(const PhysicsMaterial& material) { material_ = material; }

RigidBody* Collider::attachedRigidbody() const {
  if (registered_ && !attachDirty_) return body_;
  // Not placed yet: the body it will join.
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* b = o->GetComponent<RigidBody>(); b && b->enabled()) return b;
  }
  return nullptr;
}

// The world looks at the flag at its next sync and rebuilds the shape (and the body).
void Collider::MarkShapeDirty() { shapeDirty_ = true; }

const Collider::Built& Collider::EnsureShape(bool convexRequired) {
  const Vector3 scale = transform().lossyScale();
  if (shape_ && !shapeDirty_ && builtConvex_ == convexRequired && builtScale_ == scale && !ContentChanged())
    return built_;
  Built b;
  auto shape = CreateShape(scale, convexRequired, b);
  shape->setUserPointer(this);
  // The world may still point at the shape it last saw; keep that one until it lets go.
  if (!retiredShape_) retiredShape_ = std::move(shape_);
  // On a second rebuild before ReleaseRetired, the first retired shape stays and the one in
  // between is destroyed here: with A retired and B current, building C frees B.
  shape_ = std::move(shape);
  b.shape = shape_.get();
  built_ = b;
  builtConvex_ = convexRequired;
  builtScale_ = scale;
  shapeDirty_ = false;
  return built_;
}

Vector3 Collider::WorldCenter() const {
  // The offset must already include the scale, as it is only rotated here; before the first build
  // the centre is the object's position.
  return transform().position() + transform().rotation() * (built_.shape ? built_.offset : Vector3(0));
}

Quaternion Collider::WorldShapeRotation() const { return transform().rotation() * built_.rotation; }

Bounds Collider::bounds() const {
  auto* self = const_cast<Collider*>(this);
  // Passing the last convex flag keeps a bounds query from rebuilding the shape merely to switch
  // its form.
  const Built& b = self->EnsureShape(builtConvex_);
  btVector3 mn, mx;
  b.shape->getAabb(ToBt(WorldCenter(), WorldShapeRotation()), mn, mx);
  if (mn.x() > mx.x()) return Bounds{transform().position(), Vector3(0)};
  return Bounds::FromMinMax(FromBt(mn), FromBt(mx));
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& point) const {
  const Bounds b = bounds();
  return glm::clamp(point, b.min(), b.max());
}

Vector3 Collider::ClosestPoint(const Vector3& point) const { return ClosestPointOnBounds(point); }

}  // namespace Engine
