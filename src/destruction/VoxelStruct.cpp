/*
 * Turns a list of loose voxels into a rendered piece. BuildObject starts a MeshBuilder job and
 * adds a child to show the result; Finish then collects the mesh, gives it to that child and
 * decides whether the component stays. Finish runs at once, or a frame later through the
 * BuildModel routine.
 */
#include "destruction/VoxelStruct.h"

#include "destruction/VoxelBody.h"
#include "engine/core/World.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(VoxelStruct)

void VoxelStruct::BuildObject(std::vector<VoxReader::Voxel> data, Engine::MaterialPtr material,
                              Engine::Allocator fragAllocator, bool useDelay, VoxelObject* origin,
                              Engine::Component* runner) {
  const VoxelData grid = VoxelBody::MakeGrid(data, length);
  // Counts the cells of the whole box, empty ones included: a 2 x 3 x 4 box gives n = 24 and sizes
  // of (288, 144, 288, 288).
  const int n = length.x * length.y * length.z;
  builder = std::make_unique<MeshBuilder>();
  builder->StartMeshDrawing(grid, glm::ivec4(12 * n, 6 * n, 12 * n, 12 * n), fragAllocator, false);
  child_ = VoxelBody::CreateModelChild(gameObject(), material);
  if (useDelay) {
    Engine::Component* owner = runner ? runner : this;
    // With no active object to run the routine, the build falls through and finishes in this call,
    // still showing the piece.
    if (owner->gameObject() && owner->gameObject()->activeInHierarchy()) {
      owner->StartRoutine(BuildModel(Engine::Ref<VoxelStruct>(this), Engine::Ref<VoxelObject>(origin)));
      return;
    }
  }
  Finish(useDelay, origin);
}

Engine::Routine VoxelStruct::BuildModel(Engine::Ref<VoxelStruct> self, Engine::Ref<VoxelObject> origin) {
  // The piece or its origin can be destroyed during the wait, so both are looked up again through
  // their Refs.
  co_await Engine::NextFrame();
  if (VoxelStruct* s = self.Get()) s->Finish(true, origin.Get());
}

void VoxelStruct::Finish(bool useDelay, VoxelObject* origin) {
  Engine::MeshPtr mesh = builder ? builder->GetVoxelObject(false) : nullptr;
  if (builder) builder->Dispose();
  // Cleared so that OnDestroy does not dispose the same builder again.
  builder.reset();
  if (VoxelBody::Empty(mesh)) {
    Engine::World::Destroy(gameObject());
    return;
  }
  VoxelBody::SetMesh(child_, mesh);
  // The piece itself, not the top of its tree: debris hangs under the scene's container.
  if (useDelay) gameObject()->SetActive(true);
  if (!origin) {
    Engine::World::Destroy(this);
  } else {
    voxOrigin = origin;
  }
}

void VoxelStruct::OnApplicationQuit() {
  if (builder) builder->Dispose();
}

void VoxelStruct::OnDestroy() {
  if (builder) builder->Dispose();
}

}  // namespace VoxelDestruction
