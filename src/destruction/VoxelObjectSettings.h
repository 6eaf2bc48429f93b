#pragma once
// What a voxel object is told, as opposed to what it works out while running
// (VoxelObjectState): the values a scene or template sets, read and written through the
// declaration below.
#include <memory>
#include <string>

#include "destruction/DestructionSettings.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/jobs/Allocator.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"

namespace VoxelDestruction {

enum class PivotType { Standard = 0, Center = 1, Min = 2 };
enum class GenerationType { Normal = 0, Safe = 1, Fast = 2 };
enum class DestructionType {
  PassiveVoxelRemoval = 0,
  ActiveVoxelRemoval = 1,
  FragmentationRemoval = 2,
  PreCalculatedFragments = 3
};

struct VoxelObjectSettings {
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
  // A player's own model: `path` is a file in the user's folder, read in import mode, with its
  // fragments cached beside it (FragmentCache).
  bool userModel = false;

  VoxelObjectSettings();

  // The five settings records replaced by fresh ones with their defaults.
  void ResetRecords();
  // What an extra model built from the same file takes from this one: the records and the
  // events shared, the rest copied; every other setting of `to` is left as it is.
  void ShareWithSibling(VoxelObjectSettings& to) const;

  // Works for any owner that derives from this struct (the component declares its fields
  // through it).
  static void DeclareFields(auto& f);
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

void VoxelObjectSettings::DeclareFields(auto& f) {
  using S = VoxelObjectSettings;
  f("path", &S::path)("exportMesh", &S::exportMesh)("startWithPhysics", &S::startWithPhysics)(
      "createCollider", &S::createCollider)("useConvexCollider", &S::useConvexCollider)(
      "useLayerParent", &S::useLayerParent)("addVoxelCollider", &S::addVoxelCollider)(
      "collisionScale", &S::collisionScale)("buildEntire", &S::buildEntire)("buildModel", &S::buildModel)(
      "useTriggerCollider", &S::useTriggerCollider)("objectScale", &S::objectScale)("pivotType", &S::pivotType)(
      "loadingTime", &S::loadingTime)("material", &S::material)("delayRecalculation", &S::delayRecalculation)(
      "isResetable", &S::isResetable)("use32BitInt", &S::use32BitInt)("generationType", &S::generationType)(
      "scheduleParallel", &S::scheduleParallel)("allocator", &S::allocator)("collapse", &S::collapse)(
      "physicsOnCollapse", &S::physicsOnCollapse)("collapsePhysicsLimit", &S::collapsePhysicsLimit)(
      "totalMass", &S::totalMass)("drag", &S::drag)("angularDrag", &S::angularDrag)("constraints", &S::constraints)(
      "interpolation", &S::interpolation)("collisionMode", &S::collisionMode)("destructible", &S::destructible)(
      "destructionType", &S::destructionType)("relativeSize", &S::relativeSize)("particle", &S::particle);
  f.template Property<DestructionGeneralSettings>(
      "destructionGS", [](const S& v) { return *v.destructionGS; },
      [](S& v, const DestructionGeneralSettings& s) { *v.destructionGS = s; });
  f.template Property<DestructionSoundSettings>(
      "destructionSS", [](const S& v) { return *v.destructionSS; },
      [](S& v, const DestructionSoundSettings& s) { *v.destructionSS = s; });
  f.template Property<DestructionFragmentNRSettings>(
      "destructionFNRS", [](const S& v) { return *v.destructionFNRS; },
      [](S& v, const DestructionFragmentNRSettings& s) { *v.destructionFNRS = s; });
  f.template Property<DestructionFragmentRSettings>(
      "destructionFRS", [](const S& v) { return *v.destructionFRS; },
      [](S& v, const DestructionFragmentRSettings& s) { *v.destructionFRS = s; });
  f.template Property<DestructionPreFragmentSettings>(
      "destructionPFS", [](const S& v) { return *v.destructionPFS; },
      [](S& v, const DestructionPreFragmentSettings& s) { *v.destructionPFS = s; });
  f("debug", &S::debug)("destroyWhenFullyDestroyed", &S::destroyWhenFullyDestroyed)(
      "destroyDestructionPercentage", &S::destroyDestructionPercentage)("notBuildOnStart", &S::notBuildOnStart)(
      "materialStatus", &S::materialStatus)("max_fragment_removal", &S::max_fragment_removal)(
      "userModel", &S::userModel);
}

}  // namespace VoxelDestruction
