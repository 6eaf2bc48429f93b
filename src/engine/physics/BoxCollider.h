/*
 * Holds a box's centre and size and exposes them as properties that write through the setters. A
 * value coming in that way is therefore checked for finiteness and marks the shape dirty, which a
 * direct write to the member would skip.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A box of `size` around `center` (both in the object's local space, so scaled with it).
class BoxCollider : public Collider {
  ORVIK_COMPONENT(BoxCollider)
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);

  Vector3 ClosestPoint(const Vector3& point) const override;

  static void DeclareFields(auto& f) {
    Collider::DeclareFields(f);
    f.template Property<Vector3>("center", [](const BoxCollider& c) { return c.center_; },
                                 [](BoxCollider& c, const Vector3& v) { c.SetCenter(v); });
    f.template Property<Vector3>("size", [](const BoxCollider& c) { return c.size_; },
                                 [](BoxCollider& c, const Vector3& v) { c.SetSize(v); });
  }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool convexRequired, Built& out) override;

 private:
  Vector3 center_{0};
  // Not negative once set: SetSize stores absolute values, so (-1, 2, 3) becomes (1, 2, 3).
  Vector3 size_{1};
};

}  // namespace Engine
