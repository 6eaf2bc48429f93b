/*
 * Sets up the settings of a voxel object and passes them on to extra objects built from the same
 * file. The constructor creates the events and, through ResetRecords, the five settings records,
 * so the property accessors in DeclareFields have something to dereference. ShareWithSibling then
 * hands over those same pointers next to plain copies of simple values, which makes later edits to
 * a record visible to both objects.
 */
#include "destruction/VoxelObjectSettings.h"

namespace VoxelDestruction {

VoxelObjectSettings::VoxelObjectSettings()
    : onDestruction(std::make_shared<Engine::Event<Engine::Vector3, float>>()),
      onFullyDestructed(std::make_shared<Engine::Event<>>()),
      onDestructionPercentage(std::make_shared<Engine::Event<Engine::Vector3, float, float>>()) {
  ResetRecords();
}

// Replaces the pointers and leaves the old records untouched. A sibling that was given the old
// ones keeps them, so sharing has to be repeated after a reset.
void VoxelObjectSettings::ResetRecords() {
  destructionGS = std::make_shared<DestructionGeneralSettings>();
  destructionSS = std::make_shared<DestructionSoundSettings>();
  destructionFNRS = std::make_shared<DestructionFragmentNRSettings>();
  destructionFRS = std::make_shared<DestructionFragmentRSettings>();
  destructionPFS = std::make_shared<DestructionPreFragmentSettings>();
}

void VoxelObjectSettings::ShareWithSibling(VoxelObjectSettings& to) const {
  to.debug = debug;
  to.material = material;
  to.destructible = destructible;
  to.pivotType = pivotType;
  to.destructionGS = destructionGS;
  to.destructionSS = destructionSS;
  to.destructionFNRS = destructionFNRS;
  to.destructionFRS = destructionFRS;
  to.destructionPFS = destructionPFS;
  to.relativeSize = relativeSize;
  to.particle = particle;
  to.destructionType = destructionType;
  to.totalMass = totalMass;
  to.drag = drag;
  to.angularDrag = angularDrag;
  to.constraints = constraints;
  to.interpolation = interpolation;
  to.collisionMode = collisionMode;
  to.useConvexCollider = useConvexCollider;
  to.use32BitInt = use32BitInt;
  to.generationType = generationType;
  to.loadingTime = loadingTime;
  to.isResetable = isResetable;
  to.delayRecalculation = delayRecalculation;
  to.collapse = collapse;
  to.collapsePhysicsLimit = collapsePhysicsLimit;
  to.physicsOnCollapse = physicsOnCollapse;
  to.objectScale = objectScale;
  to.startWithPhysics = startWithPhysics;
  to.path = path;
  to.exportMesh = exportMesh;
  to.addVoxelCollider = addVoxelCollider;
  to.collisionScale = collisionScale;
  to.destroyWhenFullyDestroyed = destroyWhenFullyDestroyed;
  to.destroyDestructionPercentage = destroyDestructionPercentage;
  // Both objects now hold the same event instances, so a listener added through one also hears
  // what the other raises.
  to.onDestructionPercentage = onDestructionPercentage;
  to.onDestruction = onDestruction;
  to.onFullyDestructed = onFullyDestructed;
}

}  // namespace VoxelDestruction
