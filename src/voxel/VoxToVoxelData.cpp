/*
 * Turns a parsed model into a dense grid. GenerateVoxelData takes the dimensions from GridSize,
 * which rejects bad sizes before the cell array is allocated, then writes each voxel at its flat
 * index.
 */
#include "voxel/VoxToVoxelData.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace VoxelDestruction {

Engine::Vector3Int VoxToVoxelData::GridSize(const VoxReader::IModel& model) {
  const glm::vec3 s = model.Size();
  Engine::Vector3Int size;
  for (int a = 0; a < 3; ++a) {
    // A size of 2.9 becomes 2. NaN stays NaN and fails the negated range test below, where a plain
    // "f < 0" test would let it through.
    const double f = std::floor(static_cast<double>(s[a]));
    // Within the cell limit per axis first, so the conversion to int is exact.
    if (!(f >= 0 && f <= static_cast<double>(MaxCells))) {
      throw std::out_of_range(fmt::format("Model size ({}, {}, {}) is not a grid size.", s.x, s.y, s.z));
    }
    size[a] = static_cast<int>(f);
  }
  // Axes that pass one by one can still be too many cells together: 1024x1024x64 is 67108864, over
  // the limit of 33554432.
  if (VoxelData::CellCount(size, MaxCells) < 0) {
    throw std::out_of_range(
        fmt::format("Model size {}x{}x{} is over the {} cell limit.", size.x, size.y, size.z, MaxCells));
  }
  return size;
}

VoxelData VoxToVoxelData::GenerateVoxelData(const VoxReader::IModel& model) {
  const Engine::Vector3Int size = GridSize(model);
  const int64_t cells = VoxelData::CellCount(size);
  std::vector<Voxel> blocks(static_cast<size_t>(cells));
  for (const VoxReader::Voxel& v : model.Voxels()) {
    // Truncation goes toward zero, so -0.5 lands in cell 0 while -1 is refused.
    const double x = std::trunc(v.Position.x), y = std::trunc(v.Position.y), z = std::trunc(v.Position.z);
    if (!(x >= 0 && x < size.x && y >= 0 && y < size.y && z >= 0 && z < size.z)) {
      throw std::out_of_range(fmt::format("Voxel ({}, {}, {}) lies outside the {}x{}x{} grid.", v.Position.x,
                                          v.Position.y, v.Position.z, size.x, size.y, size.z));
    }
    // In a 4x3x2 grid, voxel (1, 2, 1) goes to 1 + 4 * (2 + 3 * 1) = 21.
    const int64_t i = static_cast<int64_t>(x) + size.x * (static_cast<int64_t>(y) + size.y * static_cast<int64_t>(z));
    blocks[static_cast<size_t>(i)] = Voxel(v.Color, true);
  }
  return VoxelData(size, std::move(blocks));
}

int VoxToVoxelData::To1D(const Engine::Vector3& index, const Engine::Vector3& length) {
  // Fractions are dropped only at the end: y = 0.5 with length.x = 4 still adds 2.
  const float f = index.x + length.x * (index.y + length.y * index.z);
  return static_cast<int>(std::trunc(f));
}

}  // namespace VoxelDestruction
