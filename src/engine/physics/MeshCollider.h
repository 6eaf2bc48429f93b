#pragma once
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace Engine {

// A collider from a mesh: a triangle mesh for static scenery, kinematic bodies and triggers,
// or its convex hull when `convex` is set (moving bodies always use the hull). Setting a new
// mesh, or bumping the mesh's version, rebuilds only this shape; the body keeps its motion.
class MeshCollider : public Collider {
  ORVIK_COMPONENT(MeshCollider)
 public:
  MeshCollider();
  ~MeshCollider() override;

  const MeshPtr& sharedMesh() const { return mesh_; }
  void SetMesh(MeshPtr mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

  // True when the mesh changed since the shape was built (new pointer or a bumped version).
  bool ContentChanged() const override;

  static void DeclareFields(auto& f) {
    Collider::DeclareFields(f);
    f.template Property<bool>("convex", [](const MeshCollider& c) { return c.convex_; },
                              [](MeshCollider& c, bool v) { c.SetConvex(v); });
  }

 protected:
  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, bool convexRequired, Built& out) override;
  void ReleaseRetired() override;

 private:
  struct TriangleData;
  MeshPtr mesh_;
  bool convex_ = false;
  const Mesh* builtMesh_ = nullptr;
  uint64_t builtVersion_ = 0;
  std::unique_ptr<TriangleData> triangles_;  // arrays the triangle shape points into
  std::unique_ptr<TriangleData> oldTriangles_;
  bool warnedConcave_ = false;
};

}  // namespace Engine
