/*
 * Turns a box's centre and size into a Bullet box shape and finds the closest point on it. The
 * setters only store a finite value and mark the shape dirty; the base class calls CreateShape
 * later, when it finds the shape out of date.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace Engine {

void BoxCollider::SetCenter(const Vector3& c) {
  if (!IsFinite(c)) return;
  center_ = c;
  MarkShapeDirty();
}

void BoxCollider::SetSize(const Vector3& s) {
  if (!IsFinite(s)) return;
  size_ = glm::abs(s);
  MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale, bool, Built& out) {
  // The floor gives a flat box some thickness: size (2, 0, 1) at scale 1 yields half extents (1,
  // 0.0001, 0.5).
  const Vector3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vector3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Bullet keeps the margin inside the box; thin boxes (a 5 cm wall) need a thinner margin.
  shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
  out.offset = center_ * scale;
  out.volume = 8.0f * half.x * half.y * half.z;
  return shape;
}

Vector3 BoxCollider::ClosestPoint(const Vector3& point) const {
  const Vector3 c = WorldCenter();
  const Quaternion r = WorldShapeRotation();
  const Vector3 half = glm::abs(size_ * transform().lossyScale()) * 0.5f;
  const Vector3 local = glm::inverse(r) * (point - c);
  return c + r * glm::clamp(local, -half, half);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::BoxCollider)
