/*
 * Describes a capsule by centre, radius, full height and axis, from which the shape is built on
 * demand. The declared properties write through the setters, so non-finite numbers are dropped,
 * signs of radius and height removed and the axis clamped, and an accepted value marks the shape
 * dirty.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule along local X (direction 0), Y (1, default) or Z (2); `height` is the full
// length including both caps.
class CapsuleCollider : public Collider {
  ORVIK_COMPONENT(CapsuleCollider)
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  void SetDirection(int axis);

  Vector3 ClosestPoint(const Vector3& point) const override;

  static void DeclareFields(auto& f) {
    Collider::DeclareFields(f);
    f.template Property<Vector3>("center", [](const CapsuleCollider& c) { return c.center_; },
                                 [](CapsuleCollider& c, const Vector3& v) { c.SetCenter(v); });
    f.template Property<float>("radius", [](const CapsuleCollider& c) { return c.radius_; },
                               [](CapsuleCollider& c, float v) { c.SetRadius(v); });
    f.template Property<float>("height", [](const CapsuleCollider& c) { return c.height_; },
                               [](CapsuleCollider& c, float v) { c.SetHeight(v); });
    f.template Property<int>("direction", [](const CapsuleCollider& c) { return c.direction_; },
                             [](CapsuleCollider& c, int v) { c.SetDirection(v); });
  }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool convexRequired, Built& out) override;

 private:
  Vector3 center_{0};
  float radius_ = 0.5f;
  // May be less than twice the radius; the straight part then has length 0 and the shape is a
  // sphere.
  float height_ = 2.0f;
  // Used as a vector index, so it must stay in 0..2; SetDirection(5) stores 2.
  int direction_ = 1;
  float builtRadius_ = 0.5f;
  float builtHalfSegment_ = 0.5f;
};

}  // namespace Engine
