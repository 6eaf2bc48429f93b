/*
 * Builds a mesh straight from a voxel file and hangs it on a child object. MeshOf reads, converts
 * and meshes a path and model index once and keeps the result in a map shared by all instances.
 * Awake then scales its own object and turns and centres the child, so the fields must be set
 * before it runs.
 */
#include "ui/VoxelPreviewModel.h"

#include <map>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "vox/VoxReader.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxToVoxelData.h"

namespace Orvik::UI {

ORVIK_REGISTER_COMPONENT(VoxelPreviewModel)

namespace {

// Null (said once) when the file or the model cannot be read.
Engine::MeshPtr MeshOf(const std::string& path, int modelIndex) {
  // Failures are cached as null too, so a file that could not be read is not tried again. The map
  // has no lock, so calls must not overlap on several threads.
  static auto* cache = new std::map<std::pair<std::string, int>, Engine::MeshPtr>();
  const auto key = std::make_pair(path, modelIndex);
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  Engine::MeshPtr mesh;
  try {
    VoxReader::VoxFilePtr file = VoxReader::Read(path, true);
    const auto& models = file->Models();
    if (modelIndex < 0 || static_cast<size_t>(modelIndex) >= models.size()) {
      Engine::Log::Warningf("Preview of '{}': no model {}", path, modelIndex);
    } else {
      const VoxelDestruction::VoxelData grid =
          VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*models[static_cast<size_t>(modelIndex)]);
      VoxelDestruction::MeshBuilderSafe builder;
      builder.StartMeshDrawing(grid, Engine::Allocator::TempJob);
      mesh = builder.GetVoxelObject(true);
      builder.Dispose();
      // Awake centres the child by these bounds, so they must be up to date before the mesh is
      // cached.
      if (mesh) mesh->RecalculateBounds();
    }
  } catch (const std::exception& e) {
    Engine::Log::Warningf("Preview of '{}': {}", path, e.what());
  }
  (*cache)[key] = mesh;
  return mesh;
}

}  // namespace

void VoxelPreviewModel::Awake() {
  Engine::MeshPtr mesh = MeshOf(path, modelIndex);
  if (!mesh) return;
  transform().SetLocalScale(Engine::Vector3(objectScale));
  Engine::GameObject* child = Engine::GameObject::Create("PreviewModel", gameObject());
  child->SetLayer(gameObject()->layer());
  const Engine::Quaternion turn = Engine::Euler(-90, 0, 0);
  child->transform().SetLocalRotation(turn);
  // The offset is the turned centre negated, which puts the model's middle on this object's
  // origin: a centre of (4, 4, 10) turns to (4, 10, -4), so the child sits at (-4, -10, 4).
  child->transform().SetLocalPosition(-(turn * mesh->bounds.center));
  child->AddComponent<Engine::MeshFilter>()->mesh = mesh;
  auto* r = child->AddComponent<Engine::MeshRenderer>();
  r->SetSharedMaterial(material ? material : Engine::Material::Load("Voxel"));
}

}  // namespace Orvik::UI
