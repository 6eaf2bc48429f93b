#pragma once
// A voxel model in the scene: reads a .vox file from the packaged assets, keeps the grid,
// shows it through a child object ("VoxelModel " + index) with a mesh and collider, rebuilds
// the mesh in a worker job whenever a hit, a collapse or a drip changes the grid.
#include <memory>
#include <string>
#include <vector>

#include "destruction/DestructionSettings.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/jobs/Allocator.h"
#include "engine/jobs/JobHandle.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "vox/VoxInterfaces.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxelData.h"

namespace Engine {
class MeshFilter;
class MeshCollider;
struct Collision;
}  // namespace Engine

namespace VoxelDestruction {

class FragmentBuilder;
class CollapseBuilder;

enum class PivotType { Standard = 0, Center = 1, Min = 2 };
enum class GenerationType { Normal = 0, Safe = 1, Fast = 2 };
enum class DestructionType {
  PassiveVoxelRemoval = 0,
  ActiveVoxelRemoval = 1,
  FragmentationRemoval = 2,
  PreCalculatedFragments = 3
};

class VoxelObject : public Engine::Component {
  ORVIK_COMPONENT(VoxelObject)

 public:
  VoxelObject();
  ~VoxelObject() override;

  // ---- settings
  std::string path;
  bool exportMesh = false;
  bool startWithPhysics = false;
  bool createCollider = true;
  bool useConvexCollider = false;
  bool useLayerParent = false;
  bool addVoxelCollider = false;
  float collisionScale = 1;
  bool buildEntire = true;
  int buildModel = 0;
  bool useTriggerCollider = false;
  float objectScale = 1;
  PivotType pivotType = PivotType::Standard;
  int loadingTime = 1;
  Engine::MaterialPtr material;
  bool delayRecalculation = true;
  bool isResetable = false;
  bool use32BitInt = false;
  GenerationType generationType = GenerationType::Safe;
  bool scheduleParallel = false;
  Engine::Allocator allocator = Engine::Allocator::Persistent;
  bool collapse = false;
  bool physicsOnCollapse = false;
  int collapsePhysicsLimit = 0;
  float totalMass = 10;
  float drag = 0;
  float angularDrag = 0.05f;
  Engine::RigidbodyConstraints constraints = Engine::RigidbodyConstraints::None;
  Engine::RigidbodyInterpolation interpolation = Engine::RigidbodyInterpolation::Interpolate;
  Engine::CollisionDetectionMode collisionMode = Engine::CollisionDetectionMode::Discrete;
  bool destructible = false;
  DestructionType destructionType = DestructionType::PreCalculatedFragments;
  bool relativeSize = false;
  std::string particle;  // object template spawned at a hit
  // Shared with the extra objects built from the same file.
  std::shared_ptr<DestructionGeneralSettings> destructionGS;
  std::shared_ptr<DestructionSoundSettings> destructionSS;
  std::shared_ptr<DestructionFragmentNRSettings> destructionFNRS;
  std::shared_ptr<DestructionFragmentRSettings> destructionFRS;
  std::shared_ptr<DestructionPreFragmentSettings> destructionPFS;
  bool debug = false;
  bool destroyWhenFullyDestroyed = true;
  bool destroyDestructionPercentage = false;
  std::shared_ptr<Engine::Event<Engine::Vector3, float>> onDestruction;
  std::shared_ptr<Engine::Event<>> onFullyDestructed;
  std::shared_ptr<Engine::Event<Engine::Vector3, float, float>> onDestructionPercentage;
  bool notBuildOnStart = false;
  Engine::Event<> onRecalculateMesh;
  Engine::MaterialPtr materialStatus;
  int max_fragment_removal = 6;

  // ---- run-time state
  Engine::Ref<Engine::MeshFilter> meshFiler;
  Engine::Ref<Engine::GameObject> fragmentParent;
  VoxelData data;
  Engine::Vector3Int length{0};
  VoxelData dataCopy;
  bool activeRb = false;
  glm::ivec4 arrayLength{0};
  int initialVoxelCount = 0;
  float destructionPercentage = 0;
  std::vector<Engine::Ref<Engine::GameObject>> activateOnRecalculation;
  int destructionCount = 0;
  Engine::RoutineHandle recalculationI;
  std::unique_ptr<FragmentBuilder> fragmentBuilder;
  std::vector<Engine::Ref<Engine::GameObject>> fragmentsT;
  std::unique_ptr<CollapseBuilder> collapseBuilder;
  bool needsCollapsing = false;
  bool activeCollapsing = false;
  std::vector<Engine::Vector3> lastPointDestruction;
  bool pivotSet = false;
  Engine::Vector3 pivotOffset{0};
  std::unique_ptr<MeshBuilder> builder;
  std::unique_ptr<MeshBuilderParallel> parallelBuilder;
  std::unique_ptr<MeshBuilderSafe> safeBuilder;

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

  // Mesh rebuilds started since the object was created (what a burst of hits costs).
  int rebuildCount() const { return rebuildCount_; }

 private:
  Engine::Routine CreateVoxelMeshRoutine(Engine::Ref<Engine::MeshFilter> filter, bool forceSafe);
  Engine::Routine CreateDestruction(float relativeVel, Engine::Vector3 point, Engine::Vector3 normal,
                                    float overrideMax);
  Engine::Routine CreateDestructionDrippingFragment(int count, Engine::MaterialPtr materialFx);
  Engine::Routine FinishDestruction(float relativeVel, Engine::Vector3 point);
  Engine::Routine RebuildAfterWork();
  void BuildFragmentObjects(const std::vector<std::vector<int>>& fragments, bool deactivateWhileBuilding);
  void ReleaseFragment(Engine::GameObject* fragment, const Engine::Vector3& normal);
  void AddModelRigidBody();
  void SpawnLooseCube(int voxel, const Engine::Color& c, const Engine::Vector3& normal);
  Engine::GameObject* MakeFragmentPiece(std::vector<VoxReader::Voxel> list, const std::string& name, bool withPush,
                                        const Engine::Vector3& normal);
  void ProcessPivot(Engine::Mesh& mesh);
  void ApplyMeshToCollider(const Engine::MeshPtr& mesh);
  float MassShare(int voxels) const;

  // Culling the grid for a rebuild runs on a worker too (see CreateVoxelMeshRoutine). It reads
  // `data` in place, so every change to the grid on the main thread first waits for it.
  void WaitForGridRead() { meshStartJob_.Complete(); }
  Engine::JobHandle meshStartJob_;
  std::string fragmentFile_;  // the fragment file being read, for messages
  int recalculating_ = 0;
  int rebuildCount_ = 0;
  Engine::GameObject* modelChild_ = nullptr;
};

}  // namespace VoxelDestruction

ORVIK_ENUM_NAMES(VoxelDestruction::PivotType, {VoxelDestruction::PivotType::Standard, "Standard"},
                 {VoxelDestruction::PivotType::Center, "Center"}, {VoxelDestruction::PivotType::Min, "Min"})
ORVIK_ENUM_NAMES(VoxelDestruction::GenerationType, {VoxelDestruction::GenerationType::Normal, "Normal"},
                 {VoxelDestruction::GenerationType::Safe, "Safe"}, {VoxelDestruction::GenerationType::Fast, "Fast"})
ORVIK_ENUM_NAMES(VoxelDestruction::DestructionType,
                 {VoxelDestruction::DestructionType::PassiveVoxelRemoval, "PassiveVoxelRemoval"},
                 {VoxelDestruction::DestructionType::ActiveVoxelRemoval, "ActiveVoxelRemoval"},
                 {VoxelDestruction::DestructionType::FragmentationRemoval, "FragmentationRemoval"},
                 {VoxelDestruction::DestructionType::PreCalculatedFragments, "PreCalculatedFragments"})
ORVIK_ENUM_NAMES(Engine::Allocator, {Engine::Allocator::Temp, "Temp"}, {Engine::Allocator::TempJob, "TempJob"},
                 {Engine::Allocator::Persistent, "Persistent"})

namespace VoxelDestruction {

void VoxelObject::DeclareFields(auto& f) {
  using V = VoxelObject;
  f("path", &V::path)("exportMesh", &V::exportMesh)("startWithPhysics", &V::startWithPhysics)(
      "createCollider", &V::createCollider)("useConvexCollider", &V::useConvexCollider)(
      "useLayerParent", &V::useLayerParent)("addVoxelCollider", &V::addVoxelCollider)(
      "collisionScale", &V::collisionScale)("buildEntire", &V::buildEntire)("buildModel", &V::buildModel)(
      "useTriggerCollider", &V::useTriggerCollider)("objectScale", &V::objectScale)("pivotType", &V::pivotType)(
      "loadingTime", &V::loadingTime)("material", &V::material)("delayRecalculation", &V::delayRecalculation)(
      "isResetable", &V::isResetable)("use32BitInt", &V::use32BitInt)("generationType", &V::generationType)(
      "scheduleParallel", &V::scheduleParallel)("allocator", &V::allocator)("collapse", &V::collapse)(
      "physicsOnCollapse", &V::physicsOnCollapse)("collapsePhysicsLimit", &V::collapsePhysicsLimit)(
      "totalMass", &V::totalMass)("drag", &V::drag)("angularDrag", &V::angularDrag)("constraints", &V::constraints)(
      "interpolation", &V::interpolation)("collisionMode", &V::collisionMode)("destructible", &V::destructible)(
      "destructionType", &V::destructionType)("relativeSize", &V::relativeSize)("particle", &V::particle);
  f.template Property<DestructionGeneralSettings>(
      "destructionGS", [](const V& v) { return *v.destructionGS; },
      [](V& v, const DestructionGeneralSettings& s) { *v.destructionGS = s; });
  f.template Property<DestructionSoundSettings>(
      "destructionSS", [](const V& v) { return *v.destructionSS; },
      [](V& v, const DestructionSoundSettings& s) { *v.destructionSS = s; });
  f.template Property<DestructionFragmentNRSettings>(
      "destructionFNRS", [](const V& v) { return *v.destructionFNRS; },
      [](V& v, const DestructionFragmentNRSettings& s) { *v.destructionFNRS = s; });
  f.template Property<DestructionFragmentRSettings>(
      "destructionFRS", [](const V& v) { return *v.destructionFRS; },
      [](V& v, const DestructionFragmentRSettings& s) { *v.destructionFRS = s; });
  f.template Property<DestructionPreFragmentSettings>(
      "destructionPFS", [](const V& v) { return *v.destructionPFS; },
      [](V& v, const DestructionPreFragmentSettings& s) { *v.destructionPFS = s; });
  f("debug", &V::debug)("destroyWhenFullyDestroyed", &V::destroyWhenFullyDestroyed)(
      "destroyDestructionPercentage", &V::destroyDestructionPercentage)("notBuildOnStart", &V::notBuildOnStart)(
      "materialStatus", &V::materialStatus)("max_fragment_removal", &V::max_fragment_removal);
  // Run-time state worth seeing in a dump.
  f.template Property<int>("voxelCount", [](const V& v) { return v.GetVoxelCount(); }, [](V&, int) {});
  f.template Property<float>("destructionPercentage", [](const V& v) { return v.destructionPercentage; },
                             [](V&, float) {});
  f.template Property<int>("totalFragmentActive", [](const V& v) { return v.GetTotalFragmentActive(); }, [](V&, int) {});
}

}  // namespace VoxelDestruction
