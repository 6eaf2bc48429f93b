#pragma once
#include <vector>

#include "voxel/GreedyMesher.h"

namespace VoxelDestruction {

// X + Y + Z + 3 work items, one per slice plane, writing into one quad list; slots are
// claimed with an atomic fetch-and-add of its counter.
struct VoxelRenderJobParallel {
  QuadList quads;  // output quads; items claim their slots with one atomic add per plane
  // The culled cells. The builders fill `cells`, the compact form of the same thing, and leave
  // `blocks` (the record form CullVoxels gives) empty.
  std::vector<TempBlock> blocks;
  CellBuffer cells;
  Engine::Vector3Int chunkSize{0, 0, 0};

  // Item k: k in 0..X is axis 0 at layer k − 1, then axis 1, then axis 2.
  void Execute(int k);
};

}  // namespace VoxelDestruction
