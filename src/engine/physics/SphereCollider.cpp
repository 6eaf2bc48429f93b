/*
 * Provides a sphere shape for Bullet and nearest-point queries; changes to centre or radius mark
 * the shape for rebuilding.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

namespace Engine {

void SphereCollider::SetCenter(const Vector3& c) {
  if (!IsFinite(c)) return;
  center_ = c;
  MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
  if (!std::isfinite(r)) return;
  radius_ = std::abs(r);
  MarkShapeDirty();
}

namespace {
float MaxAxis(const Vector3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }
}  // namespace

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vector3& scale, bool, Built& out) {
  // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2) builds 1.5.
  // The minimum keeps the shape from vanishing.
  builtRadius_ = std::max(radius_ * MaxAxis(scale), 1e-4f);
  out.offset = center_ * scale;
  out.volume = 4.18879f * builtRadius_ * builtRadius_ * builtRadius_;
  return std::make_unique<btSphereShape>(builtRadius_);
}

Vector3 SphereCollider::ClosestPoint(const Vector3& point) const {
  const Vector3 c = WorldCenter();
  const float r = radius_ * MaxAxis(transform().lossyScale());
  const Vector3 d = point - c;
  const float len = glm::length(d);
  if (len <= r) return point;
  // Here len exceeds r, which is never negative, so the division is defined.
  return c + d * (r / len);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::SphereCollider)
