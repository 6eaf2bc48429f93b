#pragma once
#include <cstdint>

#include "vox/VoxInterfaces.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

class VoxToVoxelData {
 public:
  // Largest grid built from a file (cells).
  static constexpr int64_t MaxCells = VoxelData::MaxCells;

  // The grid size of a model, its size rounded down, checked before anything is allocated:
  // a negative size or one over MaxCells cells raises std::out_of_range.
  static Engine::Vector3Int GridSize(const VoxReader::IModel& model);
  // The grid of one model read from a file: GridSize, every cell empty, then each voxel in
  // order sets its cell (a later one wins). The model's placement is not used. A voxel
  // outside the size raises std::out_of_range, as GridSize does.
  static VoxelData GenerateVoxelData(const VoxReader::IModel& model);
  // index.x + length.x·(index.y + length.y·index.z) in single precision, truncated.
  static int To1D(const Engine::Vector3& index, const Engine::Vector3& length);
};

}  // namespace VoxelDestruction
