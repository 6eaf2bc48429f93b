// VoxelObject: reading the file and building the model objects.
#include <cmath>

#include <fmt/format.h>

#include "destruction/SoundManager.h"
#include "destruction/VoxelCollider.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxImport.h"
#include "vox/VoxReader.h"
#include "voxel/VoxToVoxelData.h"
#include "destruction/VoxelObject.h"

namespace VoxelDestruction {

namespace {

// Turns a parsed voxel file into scene objects. Start reads the file and hands it to
// DrawVoxelFile, which builds either one chosen model or all of them, the extra ones on sibling
// objects. For each model built, BuildModel fills the grid, and FinishModel then adds the physics
// parts and starts the first mesh rebuild. The model child has to exist before BuildModel runs:
// FinishModel finds it through meshFiler and returns without building a mesh when there is none.
Engine::GameObject* CreateModelChild(VoxelObject& owner, int index, Engine::MaterialPtr material) {
  Engine::GameObject* child = Engine::GameObject::Create("VoxelModel " + std::to_string(index), owner.gameObject());
  child->transform().SetLocalPosition(Engine::Vector3(-0.5f, 0.5f, 0.5f));
  // The quarter turn about x stands the grid's z axis upright, so local positions under this child
  // are grid coordinates and not the owner's axes.
  child->transform().SetLocalRotation(Engine::Euler(-90, 0, 0));
  child->transform().SetLocalScale(Engine::Vector3(1));
  owner.meshFiler = child->AddComponent<Engine::MeshFilter>();
  auto* r = child->AddComponent<Engine::MeshRenderer>();
  r->castShadows = true;
  r->SetSharedMaterial(std::move(material));
  return child;
}

}  // namespace

void VoxelObject::Start() {
  // DrawVoxelFile sets this flag on the siblings it creates, since it builds them itself; without
  // the check each would load the file a second time.
  if (notBuildOnStart) return;
  destructionCount = 0;
  if (userModel) {
    VoxReader::VoxFilePtr file;
    try {
      file = VoxReader::Import::Read(path);
    } catch (const std::exception& e) {
      Engine::Log::Error(fmt::format("Voxel object '{}': {}", gameObject()->name(), e.what()));
      return;
    }
    DrawVoxelFile(*file);
    return;
  }
  if (!Engine::Assets::Exists(path)) {
    Engine::Log::Warning("File with path " + path + " not found! \n Checked path: " + path);
    return;
  }
  if (debug) Engine::Log::Info("Reading Model...");
  VoxReader::VoxFilePtr file;
  try {
    file = VoxReader::Read(path, true);
  } catch (const std::exception& e) {
    Engine::Log::Error(fmt::format("Voxel object '{}': {}", gameObject()->name(), e.what()));
    return;
  }
  DrawVoxelFile(*file);
}

// The callback runs only after a successful parse; a missing, empty or malformed file is logged
// and the routine just ends. The parameters are taken by value because they must outlive the
// suspension below.
Engine::Routine VoxelObject::LoadAsset(std::string assetPath, std::function<void(VoxReader::VoxFilePtr)> callback) {
  auto bytes = Engine::Assets::ReadAllBytes(assetPath);
  co_await Engine::NextFrame();
  if (!bytes || bytes->empty()) {
    Engine::Log::Error("Vox file not found!");
    co_return;
  }
  VoxReader::VoxFilePtr file;
  try {
    file = VoxReader::Read(std::span<const uint8_t>(bytes->data(), bytes->size()));
  } catch (const std::exception& e) {
    // The request worked; it is the file that is bad, told as a file read at start-up is.
    Engine::Log::Error(fmt::format("Voxel object '{}': {}", gameObject()->name(), e.what()));
    co_return;
  }
  if (callback) callback(file);
}

void VoxelObject::DrawVoxelFile(const VoxReader::IVoxFile& file) {
  const auto& models = file.Models();
  const Engine::Vector3 scale(objectScale);
  try {
    if (!buildEntire) {
      // An index outside the file's models ends the build silently, before any child is created.
      if (buildModel < 0 || buildModel >= static_cast<int>(models.size())) return;
      CreateModelChild(*this, buildModel, material);
      transform().SetLocalScale(scale);
      BuildModel(*models[static_cast<size_t>(buildModel)], buildModel);
      return;
    }
    for (size_t i = 0; i < models.size(); ++i) {
      if (debug) Engine::Log::Info("Drawing Model " + std::to_string(i) + "...");
      if (i == 0) {
        Engine::GameObject* child = CreateModelChild(*this, 0, material ? material->Clone() : nullptr);
        transform().SetLocalScale(scale);
        BuildModel(*models[0], 0);
        child->SetTag(gameObject()->tag());
        if (useLayerParent) child->SetLayer(gameObject()->layer());
        continue;
      }
      // Siblings share this object's parent and pose. For model index 1 the object's name ends in
      // " 2", while its child is called "VoxelModel 1".
      Engine::GameObject* o =
          Engine::GameObject::Create(gameObject()->name() + " " + std::to_string(i + 1), gameObject()->parent());
      o->transform().SetPositionAndRotation(transform().position(), transform().rotation());
      o->transform().SetLocalScale(scale);
      if (useLayerParent) o->SetLayer(gameObject()->layer());
      auto* v = o->AddComponent<VoxelObject>();
      v->notBuildOnStart = true;
      ShareWithSibling(*v);
      v->destructionCount = destructionCount;
      CreateModelChild(*v, static_cast<int>(i), material);
      v->BuildModel(*models[i], static_cast<int>(i));
    }
  } catch (const std::exception& e) {
    // A model that cannot become a grid stops the build; the object stays as far as it got.
    Engine::Log::Error(fmt::format("Voxel object '{}': {}", gameObject()->name(), e.what()));
  }
}

void VoxelObject::BuildModel(const VoxReader::IModel& model, int modelIndex) {
  activateOnRecalculation.clear();
  // The grid checks the file's size before anything is sized from it.
  VoxelData cells = VoxToVoxelData::GenerateVoxelData(model);
  // The size is read here because the cells are moved into the grid a few lines below.
  length = cells.Size;
  const int n = static_cast<int>(VoxelData::CellCount(length));
  // Every rebuild passes these four counts to its mesh builder. A 2x3x4 grid has n = 24, which
  // gives (288, 144, 288, 288).
  arrayLength = glm::ivec4(12 * n, 6 * n, 12 * n, 12 * n);
  if (debug) Engine::Log::Info(fmt::format("Read Model Dimensions: {0}/{1}/{2}", length.x, length.y, length.z));
  grid.Assign(std::move(cells));
  // ResetModel restores the grid from this copy, so it has to be taken before the first hit. It
  // reads data, as cells has been moved from by now.
  if (isResetable) dataCopy = VoxelData(length, data.Blocks);
  // The full count is the divisor for the destruction percentage in FinishDestruction.
  if (destroyDestructionPercentage) initialVoxelCount = GetVoxelCount();
  if (destructible && !destructionSS->collisionClip.empty() && !SoundManager::instance) {
    destructionSS->collisionClip.clear();
    Engine::Log::Warning("You are using collision clips, but there is no Sound Manager in the scene!");
  }
  if ((destructionType == DestructionType::PreCalculatedFragments || destructionGS->auto_load_fragment) &&
      destructible) {
    StartRoutine(PrecalculateFragments(modelIndex));
  }
  FinishModel();
}

void VoxelObject::FinishModel() {
  if (debug) Engine::Log::Info("Creating Mesh...");
  Engine::GameObject* child = modelChild();
  if (!child) return;
  if (createCollider || startWithPhysics) {
    auto* c = child->AddComponent<Engine::MeshCollider>();
    // This setting lasts only while the model has no rigid body: AddModelRigidBody makes the
    // collider convex regardless.
    c->SetConvex(useConvexCollider);
    c->SetTrigger(useTriggerCollider);
  }
  if (addVoxelCollider) child->AddComponent<VoxelCollider>()->collisionScale = collisionScale;
  if (startWithPhysics) AddModelRigidBody();
  activeRb = startWithPhysics;
  // The first build forces the safe builder whatever generationType says; rebuilds after hits and
  // collapses pass false. The handle is kept so that QuitRecalculation can stop the routine.
  recalculationI = CreateVoxelMesh(meshFiler.Get(), true);
}

// An existing body is reused and just gets its settings again, so a second call does not add
// another one.
void VoxelObject::AddModelRigidBody() {
  Engine::GameObject* child = modelChild();
  if (!child) return;
  if (auto* c = child->GetComponent<Engine::MeshCollider>()) c->SetConvex(true);
  auto* rb = child->GetComponent<Engine::RigidBody>();
  if (!rb) rb = child->AddComponent<Engine::RigidBody>();
  rb->SetMass(totalMass);
  rb->SetDrag(drag);
  rb->SetAngularDrag(angularDrag);
  rb->SetConstraints(constraints);
  rb->SetInterpolation(interpolation);
  rb->SetCollisionDetectionMode(collisionMode);
  activeRb = true;
}

float VoxelObject::MassShare(int voxels) const {
  // The share is taken over all cells of the grid, empty ones included. With totalMass 50 and a
  // 10x10x10 grid, 20 voxels weigh 1. A grid without cells returns totalMass, which avoids
  // dividing by zero.
  const float n = static_cast<float>(length.x) * static_cast<float>(length.y) * static_cast<float>(length.z);
  return n > 0 ? totalMass / n * static_cast<float>(voxels) : totalMass;
}

}  // namespace VoxelDestruction
