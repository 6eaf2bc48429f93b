#pragma once
#include <memory>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "vox/Voxel.h"
#include "voxel/MeshBuilderSafe.h"

namespace VoxelDestruction {

class VoxelObject;

// A pre-cut fragment: built once, inactive, under its model's fragment parent; a hit or a drip
// releases it and clears its cells from the model.
class VoxelFragment : public Engine::Component {
  ORVIK_COMPONENT(VoxelFragment)

 public:
  Engine::Vector3Int length{0};
  Engine::Vector3 startPosition{0};
  Engine::Quaternion startRotation{1, 0, 0, 0};
  std::unique_ptr<MeshBuilderSafe> builder;
  Engine::Ref<VoxelObject> voxOrigin;
  std::vector<int> fragment;  // flat indices of its cells in the model's grid

  static void DeclareFields(auto& f) {
    f("length", &VoxelFragment::length)("startPosition", &VoxelFragment::startPosition)("fragment",
                                                                                        &VoxelFragment::fragment);
  }

  // Builds mesh and convex collider at once and leaves the object inactive. False (the object
  // deleted, "Meshbuilder returned invalid fragment Mesh!" logged) when the mesh is empty.
  bool BuildObject(std::vector<VoxReader::Voxel> data, std::vector<int> _frag, Engine::MaterialPtr material,
                   VoxelObject* origin);
  // Back to where it was built, at rest, inactive.
  void ResetFrag();
  void OnApplicationQuit() override;
  void OnDestroy() override;
};

}  // namespace VoxelDestruction
