#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshFilter;

// Draws its object's MeshFilter mesh with a material. Renderers share `sharedMaterial` until
// material() is called, which gives this renderer its own copy (made once) to change freely.
class MeshRenderer : public Component {
  ORVIK_COMPONENT(MeshRenderer)

 public:
  MeshRenderer();
  ~MeshRenderer() override;

  bool castShadows = true;
  bool receiveShadows = true;

  static void DeclareFields(auto& f) {
    f.template Property<MaterialPtr>(
        "material", [](const MeshRenderer& r) { return r.sharedMaterial(); },
        [](MeshRenderer& r, MaterialPtr m) { r.SetSharedMaterial(std::move(m)); });
    f("castShadows", &MeshRenderer::castShadows)("receiveShadows", &MeshRenderer::receiveShadows);
  }

  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own material: copied from the shared one on first call (a default voxel
  // material when none was set), then returned as is.
  const MaterialPtr& material();
  // Gives this renderer `m` as its own material (no copy).
  void SetMaterial(MaterialPtr m);
  bool hasOwnMaterial() const { return ownMaterial_; }

  MeshFilter* meshFilter() const;
  MeshPtr mesh() const;
  // World-space box around the mesh (empty bounds without a mesh).
  Bounds bounds() const;
  // The same for a box given in the mesh's own space.
  Bounds WorldBounds(const Bounds& local) const;

  static const std::vector<MeshRenderer*>& allInstances() { return InstanceList<MeshRenderer>::All(); }
  size_t registrySlot = 0;

 private:
  MaterialPtr material_;
  bool ownMaterial_ = false;
  mutable Ref<MeshFilter> filter_;
};

}  // namespace Engine
