#pragma once
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// How a quad-list job cuts the planes of a grid into work items. Run in item order on one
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

// A job writing into one quad list. Items on several workers share the list and claim slots
// with an atomic fetch-and-add of its counter, one per plane.
template <typename Items>
struct FixedQuadJob {
  using ItemCut = Items;

  QuadList quads;
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int chunkSize{0, 0, 0};

  static int ItemCount(Engine::Vector3Int size) { return Items::Count(size); }

  // Meshes the planes of work item k, each plane's quads stored at once.
  void Execute(int k) {
    Items::ForEachPlane(chunkSize, k,
                        [this](int axis, int layer) { GreedyMesher::MeshLayers(cells, axis, layer, layer, quads); });
  }
};

// Three work items, one per axis.
using VoxelRenderJob = FixedQuadJob<PerAxisItems>;

}  // namespace VoxelDestruction
