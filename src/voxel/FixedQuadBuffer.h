#pragma once
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// What the two fixed-buffer builders share: sizing the quad buffer, turning it into a mesh,
// and the fallback for a buffer that turned out too small.
class FixedQuadBuffer {
 public:
  // The caller asks for ceil(meshIndexes.x / 4) quads (three per cell with the usual
  // 12·X·Y·Z). Some grids need more (a lone cell has six faces; thin slabs with scattered
  // cells more than three per cell), and no grid yields more than its face positions, so the
  // buffer holds exactly that many whatever was asked. It is sized from the culled cells,
  // which the cull has checked against the grid: a grid that is not what its size says meshes
  // as empty and gets no buffer. Memory is reserved, not touched.
  template <typename Job>
  static void Prepare(Job& job, const VoxelData& chunk) {
    GreedyMesher::Cull(chunk, job.cells);
    job.chunkSize = job.cells.size();
    job.quadCapacity = GreedyMesher::FacePositions(job.chunkSize);
    job.quads = std::make_unique_for_overwrite<MeshQuad[]>(static_cast<size_t>(job.quadCapacity));
    job.quadIndex = std::make_unique<std::atomic<int64_t>>(0);
  }

  // Quads written (the counter, capped at the buffer).
  template <typename Job>
  static int64_t Count(const Job& job) {
    return job.quadIndex ? std::min(job.quadIndex->load(), job.quadCapacity) : 0;
  }

  // Meshes again into a growable list when more quads were claimed than the buffer holds.
  template <typename Job>
  static void RepairOverflow(Job& job) {
    if (!job.quadIndex || job.quadIndex->load() <= job.quadCapacity) return;
    Engine::Log::Warningf("Voxel mesh needed {} quads, its buffer holds {}; meshing again without the buffer.",
                          job.quadIndex->load(), job.quadCapacity);
    std::vector<MeshQuad> quads;
    GreedyMesher::Scratch mask;
    for (int d = 0; d < 3; ++d)
      GreedyMesher::MeshAxis(job.cells, d, mask, [&](const MeshQuad& q) { quads.push_back(q); });
    job.quadCapacity = static_cast<int64_t>(quads.size());
    job.quads = std::make_unique_for_overwrite<MeshQuad[]>(quads.size());
    std::copy(quads.begin(), quads.end(), job.quads.get());
    job.quadIndex->store(job.quadCapacity);
  }

  template <typename Job>
  static Engine::MeshPtr BuildMesh(const Job& job, bool use32BitInt) {
    return GreedyMesher::QuadsToMesh(job.quads.get(), static_cast<size_t>(Count(job)), use32BitInt);
  }

  template <typename Job>
  static void Release(Job& job) {
    job.quads.reset();
    job.quadCapacity = 0;
    job.quadIndex.reset();
    std::vector<TempBlock>().swap(job.blocks);
    job.cells.Release();
  }
};

}  // namespace VoxelDestruction
