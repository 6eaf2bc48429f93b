/*
 * Builds a fragment's mesh and collider in one go, then parks the object inactive until it is
 * released. BuildObject records the pose that ResetFrag later restores, so the object must be in
 * its place before it is built.
 */
#include "destruction/VoxelFragment.h"

#include "destruction/VoxelBody.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(VoxelFragment)

bool VoxelFragment::BuildObject(std::vector<VoxReader::Voxel> data, std::vector<int> _frag,
                                Engine::MaterialPtr material, VoxelObject* origin) {
  fragment = std::move(_frag);
  // Shifts the by-value copy of the voxels, leaving the caller's list alone, and sets `length`.
  const VoxelData grid = VoxelBody::MakeGrid(data, length);
  builder = std::make_unique<MeshBuilderSafe>();
  builder->StartMeshDrawing(grid, Engine::Allocator::Persistent);
  Engine::GameObject* child = VoxelBody::CreateModelChild(gameObject(), material);
  // The mesh has to be taken before Dispose ends the builder's work.
  Engine::MeshPtr mesh = builder->GetVoxelObject(false);
  builder->Dispose();
  builder.reset();
  if (VoxelBody::Empty(mesh)) {
    Engine::Log::Error("Meshbuilder returned invalid fragment Mesh!");
    Engine::World::Destroy(gameObject());
    return false;
  }
  VoxelBody::SetMesh(child, mesh);
  voxOrigin = origin;
  startPosition = transform().position();
  startRotation = transform().rotation();
  gameObject()->SetActive(false);
  return true;
}

void VoxelFragment::ResetFrag() {
  transform().SetPositionAndRotation(startPosition, startRotation);
  // Without this, a fragment released again would carry on with its old motion.
  if (auto* rb = GetComponent<Engine::RigidBody>()) {
    rb->SetVelocity(Engine::Vector3(0));
    rb->SetAngularVelocity(Engine::Vector3(0));
  }
  gameObject()->SetActive(false);
}

void VoxelFragment::OnApplicationQuit() {
  if (builder) builder->Dispose();
}

void VoxelFragment::OnDestroy() {
  // Does nothing after a finished build, which has already reset the builder.
  if (builder) builder->Dispose();
}

}  // namespace VoxelDestruction
