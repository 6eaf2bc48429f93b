#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// Three work items, one per axis, writing into a fixed quad buffer. Items on several workers
// share the buffer and claim slots with an atomic fetch-and-increment of quadIndex.
struct VoxelRenderJob {
  std::unique_ptr<MeshQuad[]> quads;
  int64_t quadCapacity = 0;
  std::unique_ptr<std::atomic<int64_t>> quadIndex;  // quads claimed so far; the next free slot
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int chunkSize{0, 0, 0};

  // Work item d meshes axis d.
  void Execute(int d);
  // Claims a slot; a claim past the end is counted but not written (the builder then
  // meshes again without the buffer).
  // Claims slots for a plane's quads with one atomic fetch-and-add, so that items on several
  // workers never write the same slot and do not fight over the counter once per quad. A
  // claim past the end is counted but not written (the builder then meshes again without the
  // buffer).
  void Store(const std::vector<MeshQuad>& planeQuads) {
    if (planeQuads.empty()) return;
    const int64_t n = static_cast<int64_t>(planeQuads.size());
    const int64_t first = quadIndex->fetch_add(n, std::memory_order_relaxed);
    const int64_t fit = std::max<int64_t>(0, std::min(n, quadCapacity - first));
    if (fit > 0) std::copy(planeQuads.begin(), planeQuads.begin() + fit, quads.get() + first);
  }
};

}  // namespace VoxelDestruction
