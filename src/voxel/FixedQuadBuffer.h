#pragma once
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// What the two quad-list builders share: preparing the job's list, turning it into a mesh,
// and the fallback for a list that was capped too low.
class FixedQuadBuffer {
 public:
  // The caller asks for ceil(meshIndexes.x / 4) quads (three per cell with the usual
  // 12·X·Y·Z). Some grids need more (a lone cell has six faces; thin slabs with scattered
  // cells more than three per cell), and no grid yields more than its face positions, so the
  // cap is exactly that many whatever was asked. It is taken from the culled cells, which the
  // cull has checked against the grid: a grid that is not what its size says meshes as empty
  // and may store no quad. The cap reserves nothing: the list takes memory as quads arrive,
  // about what they need.
  template <typename Job>
  static void Prepare(Job& job, const VoxelData& chunk) {
    GreedyMesher::Cull(chunk, job.cells);
    job.chunkSize = job.cells.size();
    job.quads.Release();
    job.quads.SetLimit(GreedyMesher::FacePositions(job.chunkSize));
    job.quads.palette = job.cells.palette;
  }

  // Quads stored.
  template <typename Job>
  static int64_t Count(const Job& job) {
    return job.quads.Size();
  }

  // Meshes again on the calling thread, without a cap, when more quads were claimed than the
  // cap let the list store.
  template <typename Job>
  static void RepairOverflow(Job& job) {
    if (!job.quads.Overflowed()) return;
    Engine::Log::Warningf("Voxel mesh needed {} quads, its buffer holds {}; meshing again without the buffer.",
                          job.quads.Claimed(), job.quads.Limit());
    auto palette = job.quads.palette;
    job.quads.Release();
    job.quads.palette = std::move(palette);
    for (int d = 0; d < 3; ++d) GreedyMesher::MeshLayers(job.cells, d, -1, job.cells.size()[d] - 1, job.quads);
  }

  template <typename Job>
  static Engine::MeshPtr BuildMesh(const Job& job, bool use32BitInt) {
    return GreedyMesher::QuadsToMesh(job.quads, use32BitInt);
  }

  template <typename Job>
  static void Release(Job& job) {
    job.quads.Release();
    std::vector<TempBlock>().swap(job.blocks);
    job.cells.Release();
  }
};

}  // namespace VoxelDestruction
