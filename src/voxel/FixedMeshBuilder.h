#pragma once
#include "engine/jobs/Allocator.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Mesh.h"
#include "voxel/FixedQuadBuffer.h"
#include "voxel/IMeshBuilder.h"
#include "voxel/VoxelRenderJob.h"

namespace VoxelDestruction {

// Greedy mesher into a quad list, its planes cut into work items as `Items` says
// (see PerAxisItems, PerPlaneItems). With parallel the items spread over the workers in
// batches of Items::kBatch; without, all run in order on one worker.
template <typename Items>
class FixedMeshBuilder final : public IMeshBuilder {
 public:
  FixedQuadJob<Items> greedyJob;
  Engine::JobHandle handle;

  FixedMeshBuilder() = default;
  FixedMeshBuilder(const FixedMeshBuilder&) = delete;
  FixedMeshBuilder& operator=(const FixedMeshBuilder&) = delete;
  ~FixedMeshBuilder() override { Dispose(); }

  // Culls the grid, prepares the quad list (see FixedQuadBuffer) and schedules the job.
  void StartMeshDrawing(const VoxelData& chunk, glm::ivec4 meshIndexes, Engine::Allocator allocator,
                        bool parallel) override {
    (void)allocator;    // every kind comes from the heap
    (void)meshIndexes;  // the quad buffer is sized from the grid (FixedQuadBuffer::Prepare)
    Dispose();
    finished_ = false;
    FixedQuadBuffer::Prepare(greedyJob, chunk);
    // The culled size: a grid that is not what its size says has none, and so no items.
    const int items = Items::Count(greedyJob.chunkSize);
    auto item = [job = &greedyJob](int k) { job->Execute(k); };
    handle = parallel ? Engine::JobSystem::Get().ScheduleParallelFor(Items::kJobName, items, Items::kBatch, item)
                      : Engine::JobSystem::Get().ScheduleFor(Items::kJobName, items, item);
  }
  bool IsCompleted() const override { return handle.IsCompleted(); }
  Engine::MeshPtr GetVoxelObject(bool use32BitInt) override {
    handle.Complete();
    FixedQuadBuffer::RepairOverflow(greedyJob);
    std::vector<TempBlock>().swap(greedyJob.blocks);
    greedyJob.cells.Release();
    return BuildMesh(use32BitInt);
  }
  void Dispose() override {
    if (finished_) return;
    handle.Complete();
    FixedQuadBuffer::Release(greedyJob);
    finished_ = true;
  }

  Engine::MeshPtr BuildMesh(bool use32BitInt) const { return FixedQuadBuffer::BuildMesh(greedyJob, use32BitInt); }
  static void CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result) {
    GreedyMesher::CullVoxels(chunk, result);
  }
  int64_t QuadCount() const override { return FixedQuadBuffer::Count(greedyJob); }
  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
};

extern template class FixedMeshBuilder<PerAxisItems>;
extern template class FixedMeshBuilder<PerPlaneItems>;

}  // namespace VoxelDestruction
