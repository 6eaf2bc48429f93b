#pragma once
#include <memory>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/jobs/Allocator.h"
#include "engine/render/Material.h"
#include "vox/Voxel.h"
#include "voxel/MeshBuilder.h"

namespace VoxelDestruction {

class VoxelObject;

// A fragment piece: voxels removed from a model by a hit or a collapse, flying on as a body of
// its own. The component stays only while the piece's model can be reset (so the reset finds
// and deletes it); otherwise it removes itself once the mesh is in place.
class VoxelStruct : public Engine::Component {
  ORVIK_COMPONENT(VoxelStruct)

 public:
  Engine::Vector3Int length{0};
  std::unique_ptr<MeshBuilder> builder;
  Engine::Ref<VoxelObject> voxOrigin;

  static void DeclareFields(auto& f) { f("length", &VoxelStruct::length); }

  // Builds the mesh and convex collider. With useDelay the job gets one frame: the work runs
  // as a routine of `runner` (the piece itself may still be hidden) and the piece is shown
  // when it is done. A piece whose mesh comes out empty is deleted.
  void BuildObject(std::vector<VoxReader::Voxel> data, Engine::MaterialPtr material, Engine::Allocator fragAllocator,
                   bool useDelay, VoxelObject* origin, Engine::Component* runner = nullptr);
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  Engine::Routine BuildModel(Engine::Ref<VoxelStruct> self, Engine::Ref<VoxelObject> origin);
  void Finish(bool useDelay, VoxelObject* origin);
  Engine::GameObject* child_ = nullptr;
};

}  // namespace VoxelDestruction
