#pragma once
#include "engine/jobs/Allocator.h"
#include "engine/jobs/JobHandle.h"
#include "engine/render/Mesh.h"
#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

// Greedy mesher in three work items, one per axis, into a fixed quad buffer. With parallel
// the items spread over the workers one at a time; without, all three run in order on one.
// Used once, from the main thread: StartMeshDrawing, poll IsCompleted, GetVoxelObject, Dispose.
class MeshBuilder {
 public:
  VoxelRenderJob greedyJob;
  Engine::JobHandle handle;

  MeshBuilder() = default;
  MeshBuilder(const MeshBuilder&) = delete;
  MeshBuilder& operator=(const MeshBuilder&) = delete;
  ~MeshBuilder() { Dispose(); }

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
