#pragma once
#include "engine/jobs/Allocator.h"
#include "engine/jobs/JobHandle.h"
#include "engine/render/Mesh.h"
#include "voxel/VoxelRenderJobParallel.h"

namespace VoxelDestruction {

// Greedy mesher in X + Y + Z + 3 work items, one per slice plane, into a fixed quad buffer.
// With parallel the items go out in batches of 64; without, all run in order on one worker.
// Used once, from the main thread: StartMeshDrawing, poll IsCompleted, GetVoxelObject, Dispose.
class MeshBuilderParallel {
 public:
  VoxelRenderJobParallel greedyJob;
  Engine::JobHandle handle;

  MeshBuilderParallel() = default;
  MeshBuilderParallel(const MeshBuilderParallel&) = delete;
  MeshBuilderParallel& operator=(const MeshBuilderParallel&) = delete;
  ~MeshBuilderParallel() { Dispose(); }

  // Culls the grid, sizes the quad buffer (see FixedQuadBuffer) and schedules the job.
  void StartMeshDrawing(const VoxelData& chunk, glm::ivec4 meshIndexes, Engine::Allocator allocator,
                        bool parallel);
  bool IsCompleted() const { return handle.IsCompleted(); }
  // Waits for the job, releases the cell buffer and returns the mesh.
  Engine::MeshPtr GetVoxelObject(bool use32BitInt);
  // Waits for the job and releases whatever is still held.
  void Dispose();

  Engine::MeshPtr BuildMesh(bool use32BitInt) const;
  static void CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result) {
    GreedyMesher::CullVoxels(chunk, result);
  }
  // Quads the finished job produced.
  int64_t QuadCount() const;
  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
};

}  // namespace VoxelDestruction
