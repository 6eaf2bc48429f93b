#pragma once
#include <cstdint>

#include "vox/VoxInterfaces.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

class VoxToVoxelData {
 public:
  // Largest grid built from a file (cells). MagicaVoxel models are at most 256³; this keeps a
  // damaged SIZE chunk from asking for an enormous grid.
  static constexpr int64_t MaxCells = int64_t(1) << 25;

  // The grid of one model read from a file: size rounded down, every cell empty, then each
  // voxel in order sets its cell (a later one wins). The model's placement is not used.
  // A voxel outside the size, a negative size or one over MaxCells raises std::out_of_range.
  static VoxelData GenerateVoxelData(const VoxReader::IModel& model);
  // index.x + length.x·(index.y + length.y·index.z) in single precision, truncated.
  static int To1D(const Engine::Vector3& index, const Engine::Vector3& length);
};

}  // namespace VoxelDestruction
