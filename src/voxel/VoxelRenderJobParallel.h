#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// X + Y + Z + 3 work items, one per slice plane, writing into a fixed quad buffer; slots are
// claimed with an atomic fetch-and-increment of quadIndex.
struct VoxelRenderJobParallel {
  std::unique_ptr<MeshQuad[]> quads;
  int64_t quadCapacity = 0;
  std::unique_ptr<std::atomic<int64_t>> quadIndex;
  std::vector<TempBlock> blocks;
  Engine::Vector3Int chunkSize{0, 0, 0};

  // Item k: k in 0..X is axis 0 at layer k − 1, then axis 1, then axis 2.
  void Execute(int k);
  void Store(const MeshQuad& q) {
    const int64_t slot = quadIndex->fetch_add(1, std::memory_order_relaxed);
    if (slot < quadCapacity) quads[static_cast<size_t>(slot)] = q;
  }
};

}  // namespace VoxelDestruction
