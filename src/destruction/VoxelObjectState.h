#pragma once
// What a voxel object works out while it runs, apart from what it is told
// (VoxelObjectSettings): its grid, the objects it made, the jobs and routines in progress.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "voxel/IMeshBuilder.h"
#include "voxel/LiveGrid.h"
#include "voxel/VoxelData.h"

namespace Engine {
class GameObject;
class MeshFilter;
}  // namespace Engine

namespace VoxelDestruction {

class FragmentBuilder;
class CollapseBuilder;

struct VoxelObjectState {
  VoxelObjectState();
  ~VoxelObjectState();
  VoxelObjectState(const VoxelObjectState&) = delete;
  VoxelObjectState& operator=(const VoxelObjectState&) = delete;

  Engine::Ref<Engine::MeshFilter> meshFiler;
  Engine::Ref<Engine::GameObject> fragmentParent;
  // The live grid. A rebuild's culling reads it on a worker, so it changes only through
  // grid.Edit / grid.Assign; `data` is the read-only view everything else uses.
  LiveGrid grid;
  const VoxelData& data = grid.Read();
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
  // The rebuild job in progress, whichever builder the generation type chose; at most one.
  std::unique_ptr<IMeshBuilder> builder;
};

}  // namespace VoxelDestruction
