#pragma once
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"

namespace Orvik::UI {

// A voxel model shown in a list picture or a drag preview. Those are drawn the moment their
// template is built, before a voxel object's mesh job could finish, so this meshes its file
// at once (once per file and model, kept for the run) and places it as a voxel object with a
// centre pivot places its own: the two look alike to the cell.
class VoxelPreviewModel : public Engine::Component {
  ORVIK_COMPONENT(VoxelPreviewModel)
 public:
  std::string path;
  int modelIndex = 0;
  float objectScale = 1;
  Engine::MaterialPtr material;

  static void DeclareFields(auto& f) {
    using V = VoxelPreviewModel;
    f("path", &V::path)("modelIndex", &V::modelIndex)("objectScale", &V::objectScale)("material", &V::material);
  }

  void Awake() override;
};

}  // namespace Orvik::UI
