#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/render/Mesh.h"

class btCollisionShape;
class btCollisionObject;

namespace Engine {

class RigidBody;

// Base of every collider. A collider belongs to the nearest RigidBody on its object or an
// ancestor (the body gathers it into its shape); without one it is static scenery with a
// collision object of its own. Triggers always get their own object, which follows the body.
class Collider : public Component {
  ORVIK_COMPONENT(Collider)
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material);
  // The body this collider moves with (null for static colliders); resolved at the next step.
  RigidBody* attachedRigidbody() const;

  // World-space box around the collider.
  Bounds bounds() const;
  // The point of the collider nearest to `point` (the point itself when it lies inside).
  virtual Vector3 ClosestPoint(const Vector3& point) const;
  // The point of the world bounds nearest to `point`.
  Vector3 ClosestPointOnBounds(const Vector3& point) const;

  static void DeclareFields(auto& f) {
    f.template Property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger_; },
                              [](Collider& c, bool v) { c.SetTrigger(v); });
    f.template Property<PhysicsMaterial>("material", [](const Collider& c) { return c.material_; },
                                         [](Collider& c, const PhysicsMaterial& m) { c.SetMaterial(m); });
  }

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world
  struct Built {
    btCollisionShape* shape = nullptr;  // owned by the collider
    Vector3 offset{0};                  // shape centre in the object's unscaled frame
    Quaternion rotation{1, 0, 0, 0};    // shape rotation in that frame
    float volume = 0;                   // for mass distribution
  };
  // Builds (or returns the cached) shape for the object's current world scale.
  const Built& EnsureShape(bool convexRequired);
  bool shapeDirty() const { return shapeDirty_; }
  void MarkShapeDirty();
  // Shape centre in world space.
  Vector3 WorldCenter() const;
  Quaternion WorldShapeRotation() const;
  // Identifies the collider inside Bullet's contact points (0: none).
  uint32_t physicsId() const { return id_; }

 protected:
  // Creates the shape at `scale` (the object's lossy scale); fills offset, rotation and volume.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool convexRequired, Built& out) = 0;
  // True when data outside the collider's own setters changed (a mesh's version).
  virtual bool ContentChanged() const { return false; }
  // Frees what the replaced shape used, once nothing in the world points at it any more.
  virtual void ReleaseRetired();

 private:
  friend class PhysicsWorld;
  friend class ContactDispatcher;
  bool isTrigger_ = false;
  PhysicsMaterial material_;

  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionShape> retiredShape_;
  Built built_;
  bool shapeDirty_ = true;
  bool builtConvex_ = false;
  Vector3 builtScale_{1};

  // World bookkeeping (PhysicsWorld only).
  uint32_t id_ = 0;
  RigidBody* body_ = nullptr;
  bool registered_ = false;
  size_t slot_ = 0;  // index in the world's collider list while registered
  bool attachDirty_ = true;
  GameObject* parentSnapshot_ = nullptr;
  int layer_ = -1;
  uint64_t stamp_ = ~0ull;
  std::unique_ptr<btCollisionObject> object_;  // static scenery and triggers
  bool objectInWorld_ = false;
  size_t listenerSnapshot_ = ~size_t(0);  // component count when hasListener_ was found
  bool hasListener_ = false;
};

}  // namespace Engine
