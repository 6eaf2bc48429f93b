#pragma once
#include "engine/jobs/Allocator.h"
#include "engine/jobs/JobHandle.h"
#include "engine/render/Mesh.h"
#include "voxel/IMeshBuilder.h"
#include "voxel/VoxelRenderJobSafe.h"

namespace VoxelDestruction {

// Greedy mesher in one job on one worker, appending to growable lists: sound for any grid.
// Used once, from the main thread: StartMeshDrawing, poll IsCompleted, GetVoxelObject, Dispose.
class MeshBuilderSafe final : public IMeshBuilder {
 public:
  VoxelRenderJobSafe greedyJob;
  Engine::JobHandle handle;

  MeshBuilderSafe() = default;
  MeshBuilderSafe(const MeshBuilderSafe&) = delete;
  MeshBuilderSafe& operator=(const MeshBuilderSafe&) = delete;
  ~MeshBuilderSafe() override { Dispose(); }

  void StartMeshDrawing(const VoxelData& chunk, Engine::Allocator allocator);
  // The lists grow as needed and the job is always one, so the sizing hint and the choice
  // of scheduling have nothing to act on.
  void StartMeshDrawing(const VoxelData& chunk, glm::ivec4, Engine::Allocator allocator, bool) override {
    StartMeshDrawing(chunk, allocator);
  }
  bool IsCompleted() const override { return handle.IsCompleted(); }
  // Waits for the job, releases the cell buffer and returns the mesh (null if it failed).
  Engine::MeshPtr GetVoxelObject(bool use32BitInt) override;
  void Dispose() override;

  // The lists as an engine mesh. On failure the lists are released, "ERROR BUILDING MESH! \n"
  // with the error and a stack trace is logged, and the result is null.
  Engine::MeshPtr BuildMesh(bool use32BitInt);
  static void CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result) {
    GreedyMesher::CullVoxels(chunk, result);
  }
  // Quads of the finished job (also after the lists were handed to the mesh).
  int64_t QuadCount() const override {
    return greedyJob.vertices.empty() ? quadCount_ : static_cast<int64_t>(greedyJob.vertices.size() / 4);
  }
  bool finished() const { return finished_; }

 private:
  void ReleaseLists();
  bool finished_ = false;
  int64_t quadCount_ = 0;
};

}  // namespace VoxelDestruction
