/*
 * Describes a sphere to the physics code by a centre and a radius, and registers both as editable
 * fields beside those of Collider.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A sphere; its radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
  ORVIK_COMPONENT(SphereCollider)
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);

  Vector3 ClosestPoint(const Vector3& point) const override;

  static void DeclareFields(auto& f) {
    Collider::DeclareFields(f);
    // Registered with a getter and setter pair, not a plain member pointer, so a value written
    // through the field system takes the same path through SetCenter as one set from code.
    f.template Property<Vector3>("center", [](const SphereCollider& c) { return c.center_; },
                                 [](SphereCollider& c, const Vector3& v) { c.SetCenter(v); });
    f.template Property<float>("radius", [](const SphereCollider& c) { return c.radius_; },
                               [](SphereCollider& c, float v) { c.SetRadius(v); });
  }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool convexRequired, Built& out) override;

 private:
  Vector3 center_{0};
  float radius_ = 0.5f;
  float builtRadius_ = 0.5f;
};

}  // namespace Engine
