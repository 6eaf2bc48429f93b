#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// How a fixed-buffer job cuts the planes of a grid into work items. Run in item order on one
// worker, both cuts visit the planes in the same order (axis 0, 1, 2, each from layer -1 up),
// so they yield the same quads in the same order; they differ only in how finely the work can
// be spread over workers.
//
// One item per axis, every plane of that axis.
struct PerAxisItems {
  static constexpr const char* kJobName = "VoxelRenderJob";
  static constexpr int kBatch = 1;
  static int Count(Engine::Vector3Int) { return 3; }
  template <typename Plane>
  static void ForEachPlane(Engine::Vector3Int size, int item, Plane&& plane) {
    for (int layer = -1; layer < size[item]; ++layer) plane(item, layer);
  }
};

// One item per plane: X + Y + Z + 3 items.
struct PerPlaneItems {
  static constexpr const char* kJobName = "VoxelRenderJobParallel";
  static constexpr int kBatch = 64;
  static int Count(Engine::Vector3Int size) { return GreedyMesher::PlaneCount(size); }
  template <typename Plane>
  static void ForEachPlane(Engine::Vector3Int size, int item, Plane&& plane) {
    int axis = 0, layer = 0;
    GreedyMesher::PlaneOfItem(size, item, axis, layer);
    plane(axis, layer);
  }
};

// A job writing into a fixed quad buffer. Items on several workers share the buffer and
// claim slots with an atomic fetch-and-add of quadIndex.
template <typename Items>
struct FixedQuadJob {
  using ItemCut = Items;

  std::unique_ptr<MeshQuad[]> quads;
  int64_t quadCapacity = 0;
  std::unique_ptr<std::atomic<int64_t>> quadIndex;  // quads claimed so far; the next free slot
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int chunkSize{0, 0, 0};

  static int ItemCount(Engine::Vector3Int size) { return Items::Count(size); }

  // Meshes the planes of work item k.
  void Execute(int k) {
    // One mask and one quad list per worker thread, reused by every plane it takes.
    thread_local GreedyMesher::Scratch mask;
    thread_local std::vector<MeshQuad> plane;
    Items::ForEachPlane(chunkSize, k, [this](int axis, int layer) {
      plane.clear();
      GreedyMesher::MeshPlane(cells, axis, layer, mask, [](const MeshQuad& q) { plane.push_back(q); });
      Store(plane);
    });
  }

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

// Three work items, one per axis.
using VoxelRenderJob = FixedQuadJob<PerAxisItems>;

}  // namespace VoxelDestruction
