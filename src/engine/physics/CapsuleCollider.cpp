/*
 * Builds a Bullet capsule along one local axis and finds the closest point on it. Both paths
 * reduce the capsule to a segment with a radius and share CapsuleScale, so queries follow the same
 * scaling rule as the built shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace Engine {

void CapsuleCollider::SetCenter(const Vector3& c) {
  if (!IsFinite(c)) return;
  center_ = c;
  MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float r) {
  if (!std::isfinite(r)) return;
  radius_ = std::abs(r);
  MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
  if (!std::isfinite(h)) return;
  height_ = std::abs(h);
  MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  MarkShapeDirty();
}

namespace {
// Radius scale from the two axes across the capsule, length scale from its own axis.
void CapsuleScale(const Vector3& s, int dir, float& radiusScale, float& lengthScale) {
  // With direction 1, scale (2, 3, -4) gives length scale 3 and radius scale 4: the larger cross
  // axis wins, since a capsule stays round.
  const Vector3 a = glm::abs(s);
  lengthScale = a[dir];
  radiusScale = std::max(a[(dir + 1) % 3], a[(dir + 2) % 3]);
}
}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vector3& scale, bool, Built& out) {
  float rs, ls;
  CapsuleScale(scale, direction_, rs, ls);
  const float r = std::max(radius_ * rs, 1e-4f);
  // Bullet wants the length between the cap centres, so both radii come off: height 2 and radius
  // 0.5 leave 1. A height below the diameter leaves 0, a sphere.
  const float segment = std::max(height_ * ls - 2.0f * r, 0.0f);
  builtRadius_ = r;
  builtHalfSegment_ = segment * 0.5f;
  out.offset = center_ * scale;
  out.volume = 3.14159265f * r * r * segment + 4.18879f * r * r * r;
  switch (direction_) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, segment);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, segment);
    default: return std::make_unique<btCapsuleShape>(r, segment);
  }
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& point) const {
  float rs, ls;
  CapsuleScale(transform().lossyScale(), direction_, rs, ls);
  const float r = radius_ * rs;
  const float halfSeg = std::max(height_ * ls * 0.5f - r, 0.0f);
  const Vector3 c = WorldCenter();
  Vector3 axis(0);
  axis[direction_] = 1;
  axis = WorldShapeRotation() * axis;
  // For radius 0.5 and height 2 along Y at the origin, point (3, 4.5, 0) gets t = 0.5 and d = (3,
  // 4, 0), so the result is (0.3, 0.9, 0).
  const float t = std::clamp(glm::dot(point - c, axis), -halfSeg, halfSeg);
  const Vector3 onSegment = c + axis * t;
  const Vector3 d = point - onSegment;
  const float len = glm::length(d);
  if (len <= r) return point;
  return onSegment + d * (r / len);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::CapsuleCollider)
