/*
 * Runs the greedy mesher as three work items and turns the quads into an engine mesh.
 * StartMeshDrawing prepares and schedules the job, GetVoxelObject waits for it and builds the
 * mesh, and Dispose waits and releases. The workers reach greedyJob by pointer, so it must stay in
 * place until the handle completes.
 */
#include "voxel/MeshBuilder.h"

#include "engine/jobs/JobSystem.h"
#include "voxel/FixedQuadBuffer.h"

namespace VoxelDestruction {

void MeshBuilder::StartMeshDrawing(const VoxelData& chunk, glm::ivec4 meshIndexes, Engine::Allocator allocator,
                          bool parallel) {
  (void)allocator;   // every kind comes from the heap
  (void)meshIndexes;  // the quad buffer is sized from the grid (FixedQuadBuffer::Prepare)
  Dispose();
  finished_ = false;
  FixedQuadBuffer::Prepare(greedyJob, chunk);
  const int items = 3;
  const int batch = 1;
  auto item = [job = &greedyJob](int k) { job->Execute(k); };
  handle = parallel ? Engine::JobSystem::Get().ScheduleParallelFor("VoxelRenderJob", items, batch, item)
                    : Engine::JobSystem::Get().ScheduleFor("VoxelRenderJob", items, item);
}

Engine::MeshPtr MeshBuilder::GetVoxelObject(bool use32BitInt) {
  // The quad count is final only once the writers are done, so the wait precedes the overflow
  // check.
  handle.Complete();
  FixedQuadBuffer::RepairOverflow(greedyJob);
  std::vector<TempBlock>().swap(greedyJob.blocks);
  greedyJob.cells.Release();
  return BuildMesh(use32BitInt);
}

Engine::MeshPtr MeshBuilder::BuildMesh(bool use32BitInt) const { return FixedQuadBuffer::BuildMesh(greedyJob, use32BitInt); }

int64_t MeshBuilder::QuadCount() const { return FixedQuadBuffer::Count(greedyJob); }

void MeshBuilder::Dispose() {
  if (finished_) return;
  handle.Complete();
  FixedQuadBuffer::Release(greedyJob);
  finished_ = true;
}

}  // namespace VoxelDestruction
