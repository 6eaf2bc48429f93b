#include "destruction/VoxelObject.h"

#include <cmath>

#include <fmt/format.h>

#include "destruction/CollapseBuilder.h"
#include "destruction/FragmentBuilder.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelStruct.h"
#include "destruction/VoxelGridQuery.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(VoxelObject)

namespace {

// The builder a rebuild uses: the generation type's, or the safe one when asked for.
std::unique_ptr<IMeshBuilder> BuilderFor(GenerationType type, bool forceSafe) {
  if (!forceSafe && type == GenerationType::Normal) return std::make_unique<MeshBuilder>();
  if (!forceSafe && type == GenerationType::Fast) return std::make_unique<MeshBuilderParallel>();
  return std::make_unique<MeshBuilderSafe>();
}

}  // namespace

VoxelObject::VoxelObject() = default;

VoxelObject::~VoxelObject() { ForceJobDispose(); }

void VoxelObject::Reset() { ResetRecords(); }

void VoxelObject::OnDestroy() { ForceJobDispose(); }
void VoxelObject::OnApplicationQuit() { ForceJobDispose(); }

void VoxelObject::Update() { CollapseStep(); }

// ---------------------------------------------------------------- counters and helpers

int VoxelObject::GetVoxelCount() const { return VoxelGridQuery::CountSet(data); }

bool VoxelObject::Exists() const {
  for (const Voxel& v : data.Blocks)
    if (v.active) return true;
  return false;
}

int VoxelObject::GetTotalFragmentActive() const {
  int n = 0;
  // Released pieces keep a parent (the debris container), so "not released" means still
  // under this model's fragment parent.
  Engine::GameObject* home = fragmentParent.Get();
  for (const auto& f : fragmentsT)
    if (Engine::GameObject* o = f.Get(); o && o->parent() && o->parent() == home) ++n;
  return n;
}

Engine::GameObject* VoxelObject::modelChild() const {
  Engine::MeshFilter* f = meshFiler.Get();
  return f ? f->gameObject() : nullptr;
}

Engine::Vector3Int VoxelObject::To3D(int index) const { return VoxelGridQuery::To3D(index, length); }

Engine::Vector3Int VoxelObject::GetMinV3I(const std::vector<Engine::Vector3Int>& v) {
  if (v.empty()) return Engine::Vector3Int(0);
  Engine::Vector3Int m = v[0];
  for (const auto& p : v) m = glm::min(m, p);
  return m;
}

Engine::Vector3 VoxelObject::GetMinV3(const std::vector<VoxReader::Voxel>& v) {
  if (v.empty()) return Engine::Vector3(0);
  Engine::Vector3 m = v[0].Position;
  for (const auto& p : v) m = glm::min(m, p.Position);
  return m;
}

int VoxelObject::GetNearestVoxel(const Engine::Vector3& point, float maxDistance) const {
  return VoxelGridQuery::GetNearestVoxel(data, point, maxDistance);
}

Engine::MeshPtr VoxelObject::RescaleMesh() const {
  Engine::MeshFilter* f = meshFiler.Get();
  if (!f || !f->mesh) return nullptr;
  auto out = std::make_shared<Engine::Mesh>(*f->mesh);
  const Engine::Quaternion inv = glm::inverse(transform().rotation());
  for (auto& v : out->vertices) v = inv * (v * objectScale);
  out->RecalculateBounds();
  out->RecalculateNormals();
  return out;
}

// ---------------------------------------------------------------- jobs

void VoxelObject::QuitRecalculation() {
  if (recalculationI && recalculating()) {
    StopRoutine(recalculationI);
    ForceJobDispose();
    // The stopped routine can no longer clear its builder; a stale one would be collected by
    // the next rebuild.
    builder.reset();
  }
}

void VoxelObject::ForceJobDispose() {
  grid.WaitForReaders();
  if (builder) builder->Dispose();
  if (fragmentBuilder) fragmentBuilder->Dispose();
  if (collapseBuilder) collapseBuilder->Dispose();
}

// ---------------------------------------------------------------- the rebuild

Engine::RoutineHandle VoxelObject::CreateVoxelMesh(Engine::MeshFilter* filter, bool forceSafe) {
  return StartRoutine(CreateVoxelMeshRoutine(Engine::Ref<Engine::MeshFilter>(filter), forceSafe));
}

Engine::Routine VoxelObject::CreateVoxelMeshRoutine(Engine::Ref<Engine::MeshFilter> filter, bool forceSafe) {
  // Counts running rebuilds; the frame of a stopped routine is destroyed, which ends it too.
  // The world destroys a routine's frame before it frees the routine's owner, so the counter
  // is still there when this ends.
  struct Running {
    int& n;
    explicit Running(int& c) : n(c) { ++n; }
    ~Running() { --n; }
  } running(recalculating_);
  ++rebuildCount_;

  // The builder is started on a worker: culling a 32^3 grid takes about as long as the rest of
  // a hit. It reads the live grid, not a copy (copying 600 KB per hit cost more than the wait
  // it saves); the grid lets nothing change it until that read is done.
  //
  // A builder left by a rebuild still running is dropped here, so its start must be over.
  grid.WaitForReaders();
  builder = BuilderFor(generationType, forceSafe);
  grid.ScheduleRead("VoxelMeshStart", [b = builder.get(), n = arrayLength, a = allocator, p = scheduleParallel](
                                          const VoxelData& g) { b->StartMeshDrawing(g, n, a, p); });
  auto complete = [this] { return grid.ReadDone() && (!builder || builder->IsCompleted()); };
  for (int i = 0; i < loadingTime && !complete(); ++i) co_await Engine::NextFrame();

  grid.WaitForReaders();
  Engine::MeshPtr mesh;
  // Another rebuild started meanwhile may have collected the builder already.
  if (builder) {
    mesh = builder->GetVoxelObject(use32BitInt);
    builder->Dispose();
    builder.reset();
  }

  Engine::MeshFilter* f = filter.Get();
  auto* collider = f ? f->GetComponent<Engine::MeshCollider>() : nullptr;
  if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) {
    onFullyDestructed->Invoke();
    ForceJobDispose();
    if (destroyWhenFullyDestroyed) {
      Engine::World::Destroy(gameObject());
    } else {
      destructible = false;
      if (f) f->mesh = nullptr;
      if (createCollider && collider) collider->SetMesh(nullptr);
    }
    co_return;
  }
  if (f) {
    f->mesh = mesh;
    ProcessPivot(*mesh);
    if (createCollider && collider) collider->SetMesh(mesh);
  }
  if (debug) {
    Engine::Log::Info(fmt::format("Finished Building Mesh: verts {0}, triangles {1}, uvs {2}, color {3}",
                                  mesh->vertices.size(), mesh->indices.size(), mesh->uvs.size(), mesh->colors.size()));
  }
  if (delayRecalculation) {
    for (auto& o : activateOnRecalculation)
      if (Engine::GameObject* g = o.Get()) g->SetActive(true);
    activateOnRecalculation.clear();
  }
  onRecalculateMesh.Invoke();
}

void VoxelObject::ProcessPivot(Engine::Mesh& mesh) {
  if (pivotSet) return;
  pivotSet = true;
  Engine::GameObject* child = modelChild();
  if (!child || pivotType == PivotType::Standard) return;
  mesh.RecalculateBounds();
  const Engine::Vector3 p = pivotType == PivotType::Center ? mesh.bounds.center : mesh.bounds.min();
  child->transform().SetLocalPosition(-(child->transform().localRotation() * p));
}

// ---------------------------------------------------------------- reset

void VoxelObject::ResetModel(bool removeFragments) {
  if (!isResetable) {
    Engine::Log::Warning(
        "You can not reset a Voxel Object that is not set to be resetable. Make sure to check the resetable bool!");
    return;
  }
  ForceJobDispose();
  StopAllRoutines();
  // The stopped routines can no longer clear what they were holding.
  builder.reset();
  fragmentBuilder.reset();
  collapseBuilder.reset();
  activeCollapsing = false;
  destructionCount = 0;
  destructionPercentage = 0;
  destructible = true;
  grid.Assign(dataCopy);
  dataCopy = VoxelData(length, data.Blocks);
  if (removeFragments) {
    std::vector<Engine::GameObject*> doomed;
    std::vector<VoxelFragment*> frags;
    Engine::World::Get().ForEachObject([&](Engine::GameObject& o) {
      if (destructionType == DestructionType::PreCalculatedFragments) {
        if (auto* vf = o.GetComponent<VoxelFragment>(); vf && vf->voxOrigin.Get() == this) frags.push_back(vf);
      } else if (destructionType == DestructionType::FragmentationRemoval) {
        if (auto* vs = o.GetComponent<VoxelStruct>(); vs && vs->voxOrigin.Get() == this) doomed.push_back(&o);
      }
    });
    for (VoxelFragment* vf : frags) {
      vf->gameObject()->SetParent(fragmentParent.Get(), true);
      vf->ResetFrag();
    }
    for (Engine::GameObject* o : doomed) Engine::World::Destroy(o);
  }
  recalculationI = CreateVoxelMesh(meshFiler.Get(), false);
}

}  // namespace VoxelDestruction
