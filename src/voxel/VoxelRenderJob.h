#pragma once
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// Three work items, one per axis, writing into one quad list. Items on several workers share
// the list and claim slots with an atomic fetch-and-add of its counter.
struct VoxelRenderJob {
  QuadList quads;  // output quads; items claim their slots with one atomic add per plane
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int chunkSize{0, 0, 0};

  // Work item d meshes axis d.
  void Execute(int d);
};

}  // namespace VoxelDestruction
