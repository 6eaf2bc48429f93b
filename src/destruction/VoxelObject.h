#pragma once
// A voxel model in the scene: reads a .vox file from the packaged assets, keeps the grid,
// shows it through a child object ("VoxelModel " + index) with a mesh and collider, rebuilds
// the mesh in a worker job whenever a hit, a collapse or a drip changes the grid.
#include <functional>
#include <string>
#include <vector>

#include "destruction/VoxelObjectSettings.h"
#include "destruction/VoxelObjectState.h"
#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"
#include "vox/VoxInterfaces.h"

namespace Engine {
class MeshFilter;
class MeshCollider;
struct Collision;
}  // namespace Engine

namespace VoxelDestruction {

// The component: its settings (VoxelObjectSettings, what templates and scenes set) and its
// run-time state (VoxelObjectState) are two records it is made of; what it does is here.
class VoxelObject : public Engine::Component, public VoxelObjectSettings, public VoxelObjectState {
  ORVIK_COMPONENT(VoxelObject)

 public:
  VoxelObject();
  ~VoxelObject() override;

  static void DeclareFields(auto& f);

  // ---- engine hooks
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  // The five settings records replaced by fresh ones.
  void Reset();

  // ---- building (VoxelObjectBuild.cpp)
  void DrawVoxelFile(const VoxReader::IVoxFile& file);
  void BuildModel(const VoxReader::IModel& model, int modelIndex);
  void FinishModel();
  Engine::RoutineHandle CreateVoxelMesh(Engine::MeshFilter* filter, bool forceSafe);
  void ResetModel(bool removeFragments);
  void QuitRecalculation();
  void ForceJobDispose();
  // Requests the file from the packaged assets and hands the parsed file to the callback.
  Engine::Routine LoadAsset(std::string assetPath, std::function<void(VoxReader::VoxFilePtr)> callback);

  // ---- counters and helpers
  int GetVoxelCount() const;
  int GetCurrentVoxelActive() const { return GetVoxelCount(); }
  bool Exists() const;
  int GetTotalFragmentActive() const;
  // A copy of the current mesh in this object's unrotated frame, scaled by objectScale.
  Engine::MeshPtr GetMeshFilter() const { return RescaleMesh(); }
  Engine::MeshPtr RescaleMesh() const;
  int To1D(const Engine::Vector3Int& p) const { return p.x + length.x * (p.y + length.y * p.z); }
  Engine::Vector3Int To3D(int index) const;
  static Engine::Vector3Int GetMinV3I(const std::vector<Engine::Vector3Int>& v);
  static Engine::Vector3 GetMinV3(const std::vector<VoxReader::Voxel>& v);
  Engine::GameObject* modelChild() const;
  // True while a rebuild routine is running.
  bool recalculating() const { return recalculating_ > 0; }

  // ---- destruction (VoxelObjectDestruction.cpp)
  void AddDestruction(float strength, const Engine::Vector3& point, const Engine::Vector3& normal,
                      float overrideMax = -1);
  void OnVoxelCollision(const Engine::Collision& collision, float _collisionScale);
  void ComputeCollision(float relativeVel, const Engine::Vector3& point, const Engine::Vector3& normal,
                        float overrideMax);
  void SetLastPointDestruction(const Engine::Vector3& point) { lastPointDestruction.push_back(point); }
  int GetNearestVoxel(const Engine::Vector3& point, float maxDistance) const;

  // ---- fragments (VoxelObjectFragments.cpp)
  Engine::Routine PrecalculateFragments(int modelIndex);
  void ProcessFragments(const std::string& frag);
  void LoadFragments();
  int GetNext(const VoxelData& temp) const;
  Engine::Routine ProcessWebGLFragments(std::string assetPath, std::function<void(const std::string&)> callback,
                                        std::function<void()> notFoundCallback);

  // ---- collapse (VoxelObjectCollapse.cpp)
  void CollapseStep();

  // ---- dripping and status (VoxelObjectDripping.cpp)
  void AddDestructionDripping(int count);
  void AddDestructionStatus(int count, Engine::MaterialPtr materialStatusFx);
  void AddDestructionStatusModel(const std::string& propertyName, float ratio,
                                 const Engine::MaterialPtr& materialStatusAdd);
  int GetLowestYVoxel() const;
  int GetRandomNeighboar(int voxel) const;
  std::vector<int> GetNeighborSquare(int voxel, int size) const;
  void AddAutoDestroy(Engine::GameObject* fragment, const Engine::MaterialPtr& materialFx, float delay);
  void AddAutoDestroyRandom(Engine::GameObject* fragment, const Engine::MaterialPtr& materialFx);

  // ---- saved sandboxes (VoxelObjectRestore.cpp)
  // One flag per grid cell, in flat order: the model as it stands.
  std::vector<bool> ActiveCells() const;
  // One flag per pre-cut piece: still held in the model (not thrown out yet).
  std::vector<bool> HeldFragments() const;
  // Brings the model back to a saved state: cells the saved flags have empty are cleared (a
  // saved state never adds cells), the pre-cut pieces released before the save are dropped
  // (`held` as HeldFragments gave it; without it, the pieces whose cells are all empty), and
  // the mesh is rebuilt. Returns the cells cleared, or -1 (nothing changed) when the flags do
  // not cover this grid.
  int RestoreActiveCells(const std::vector<bool>& active, const std::vector<bool>* held = nullptr);

  // Mesh rebuilds started since the object was created (what a burst of hits costs).
  int rebuildCount() const { return rebuildCount_; }

 private:
  Engine::Routine CreateVoxelMeshRoutine(Engine::Ref<Engine::MeshFilter> filter, bool forceSafe);
  Engine::Routine CreateDestruction(float relativeVel, Engine::Vector3 point, Engine::Vector3 normal,
                                    float overrideMax);
  Engine::Routine CreateDestructionDrippingFragment(int count, Engine::MaterialPtr materialFx);
  Engine::Routine FinishDestruction(float relativeVel, Engine::Vector3 point);
  Engine::Routine RebuildAfterWork();
  Engine::Routine RebuildWhenIdle();
  void BuildFragmentObjects(const std::vector<std::vector<int>>& fragments, bool deactivateWhileBuilding);
  void ReleaseFragment(Engine::GameObject* fragment, const Engine::Vector3& normal);
  void AddModelRigidBody();
  void SpawnLooseCube(int voxel, const Engine::Color& c, const Engine::Vector3& normal);
  Engine::GameObject* MakeFragmentPiece(std::vector<VoxReader::Voxel> list, const std::string& name, bool withPush,
                                        const Engine::Vector3& normal);
  void ProcessPivot(Engine::Mesh& mesh);
  float MassShare(int voxels) const;
  // Marks the cells of a released fragment empty (indices outside the grid are skipped).
  void ClearCells(const std::vector<int>& cells);

  std::string fragmentFile_;  // the fragment file being read, for messages
  int recalculating_ = 0;
  int rebuildCount_ = 0;
};

void VoxelObject::DeclareFields(auto& f) {
  using V = VoxelObject;
  VoxelObjectSettings::DeclareFields(f);
  // Run-time state worth seeing in a dump.
  f.template Property<int>("voxelCount", [](const V& v) { return v.GetVoxelCount(); }, [](V&, int) {});
  f.template Property<float>("destructionPercentage", [](const V& v) { return v.destructionPercentage; },
                             [](V&, float) {});
  f.template Property<int>("totalFragmentActive", [](const V& v) { return v.GetTotalFragmentActive(); }, [](V&, int) {});
}

}  // namespace VoxelDestruction
