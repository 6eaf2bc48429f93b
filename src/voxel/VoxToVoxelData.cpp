#include "voxel/VoxToVoxelData.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace VoxelDestruction {

VoxelData VoxToVoxelData::GenerateVoxelData(const VoxReader::IModel& model) {
  const glm::vec3 s = model.Size();
  int64_t dims[3];
  for (int a = 0; a < 3; ++a) {
    const double f = std::floor(static_cast<double>(s[a]));
    if (!(f >= 0 && f <= static_cast<double>(MaxCells))) {
      throw std::out_of_range(fmt::format("Model size ({}, {}, {}) is not a grid size.", s.x, s.y, s.z));
    }
    dims[a] = static_cast<int64_t>(f);
  }
  const int64_t cells = dims[0] * dims[1] * dims[2];
  if (cells > MaxCells) {
    throw std::out_of_range(
        fmt::format("Model size {}x{}x{} is over the {} cell limit.", dims[0], dims[1], dims[2], MaxCells));
  }
  const Engine::Vector3Int size(static_cast<int>(dims[0]), static_cast<int>(dims[1]), static_cast<int>(dims[2]));
  std::vector<Voxel> blocks(static_cast<size_t>(cells));
  for (const VoxReader::Voxel& v : model.Voxels()) {
    const double x = std::trunc(v.Position.x), y = std::trunc(v.Position.y), z = std::trunc(v.Position.z);
    if (!(x >= 0 && x < size.x && y >= 0 && y < size.y && z >= 0 && z < size.z)) {
      throw std::out_of_range(fmt::format("Voxel ({}, {}, {}) lies outside the {}x{}x{} grid.", v.Position.x,
                                          v.Position.y, v.Position.z, size.x, size.y, size.z));
    }
    const int64_t i = static_cast<int64_t>(x) + size.x * (static_cast<int64_t>(y) + size.y * static_cast<int64_t>(z));
    blocks[static_cast<size_t>(i)] = Voxel(v.Color, true);
  }
  return VoxelData(size, std::move(blocks));
}

int VoxToVoxelData::To1D(const Engine::Vector3& index, const Engine::Vector3& length) {
  const float f = index.x + length.x * (index.y + length.y * index.z);
  return static_cast<int>(std::trunc(f));
}

}  // namespace VoxelDestruction
