#pragma once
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
  std::vector<TempBlock> blocks;
  Engine::Vector3Int chunkSize{0, 0, 0};

  // Work item d meshes axis d.
  void Execute(int d);
  // Claims a slot; a claim past the end is counted but not written (the builder then
  // meshes again without the buffer).
  void Store(const MeshQuad& q) {
    const int64_t slot = quadIndex->fetch_add(1, std::memory_order_relaxed);
    if (slot < quadCapacity) quads[static_cast<size_t>(slot)] = q;
  }
};

}  // namespace VoxelDestruction
