#pragma once
#include <cstdint>
#include <vector>

#include "voxel/Voxel.h"

namespace VoxelDestruction {

// A dense grid of cells. Cell (x, y, z) sits at flat index x + X·(y + Y·z) and occupies the
// unit cube centred on (x, y, z) in the model's space.
struct VoxelData {
  // Largest grid there is (cells): what a file may ask for and what the mesher and the
  // fragment cutter take. MagicaVoxel models are at most 256³; this keeps a damaged SIZE chunk
  // from asking for an enormous grid, and keeps every flat index within an int.
  static constexpr int64_t MaxCells = int64_t(1) << 25;

  // X·Y·Z, or -1 when an axis is negative or the product passes `limit`. Every multiplication
  // is checked, so no size wraps around to a small count.
  static int64_t CellCount(Engine::Vector3Int size, int64_t limit = MaxCells);

  Engine::Vector3Int Size{0, 0, 0};
  std::vector<Voxel> Blocks;

  VoxelData() = default;
  // Stores both as given, without checking that they agree.
  VoxelData(Engine::Vector3Int length, std::vector<Voxel> blocks) : Size(length), Blocks(std::move(blocks)) {}

  // 1 for each active cell, 0 for each empty one, in flat order.
  std::vector<int> GetVoxels() const;

  int Index(int x, int y, int z) const { return x + Size.x * (y + Size.y * z); }
  // True when Blocks holds exactly the cells Size names, within MaxCells.
  bool Consistent() const {
    const int64_t n = CellCount(Size);
    return n >= 0 && Blocks.size() == static_cast<size_t>(n);
  }
};

}  // namespace VoxelDestruction
