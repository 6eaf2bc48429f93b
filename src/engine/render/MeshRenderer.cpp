/*
 * Ties a mesh and a material to an object for drawing, and tracks whether the material is shared
 * or owned. Setting a shared material drops ownership, so the next material() call copies again.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(MeshRenderer)

MeshRenderer::MeshRenderer() { InstanceList<MeshRenderer>::Add(this, registrySlot); }
MeshRenderer::~MeshRenderer() {
  InstanceList<MeshRenderer>::Remove(registrySlot, [](MeshRenderer* r) -> size_t& { return r->registrySlot; });
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
  material_ = std::move(m);
  ownMaterial_ = false;
}

const MaterialPtr& MeshRenderer::material() {
  if (!ownMaterial_) {
    material_ = material_ ? material_->Clone() : Material::Create("Voxel");
    if (!material_->name.empty()) material_->name += " (Instance)";
    ownMaterial_ = true;
  }
  return material_;
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
  material_ = std::move(m);
  ownMaterial_ = true;
}

MeshFilter* MeshRenderer::meshFilter() const {
  // The lookup is cached, and repeated when the cached filter is gone or pending destruction, so a
  // replacement gets picked up.
  MeshFilter* f = filter_.Get();
  if (!f || f->isPendingDestroy()) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f;
}

MeshPtr MeshRenderer::mesh() const {
  MeshFilter* f = meshFilter();
  return f ? f->mesh : nullptr;
}

Bounds MeshRenderer::bounds() const {
  MeshPtr m = mesh();
  if (!m) return {transform().position(), Vector3(0)};
  return WorldBounds(m->bounds);
}

Bounds MeshRenderer::WorldBounds(const Bounds& b) const {
  const Matrix4x4& M = transform().localToWorldMatrix();
  // Extents of a transformed box: |M3| * e.
  const Vector3 c = Vector3(M * Vector4(b.center, 1));
  Vector3 e(0);
  // glm indexes by column first, so M[j][i] is row i, column j. A 45 degree turn about Y grows x
  // extents of 0.5 to about 0.707.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(M[j][i]) * b.extents[j];
  return {c, e};
}

}  // namespace Engine
