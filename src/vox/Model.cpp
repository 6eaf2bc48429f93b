/*
 * Builds a model around a shared voxel list and offers a flagged copy and a one-line text form.
 */
#include "vox/Model.h"

#include <fmt/format.h>

namespace VoxReader {

Model::Model(int id, std::optional<std::string> name, glm::vec3 position, glm::vec3 size,
             std::shared_ptr<const std::vector<Voxel>> voxels, bool isCopy)
    : id_(id), name_(std::move(name)), position_(position), size_(size), voxels_(std::move(voxels)),
      isCopy_(isCopy) {}

ModelPtr Model::GetCopy() const {
  // Both models point at the same voxel list, so a copy duplicates no voxels.
  return std::make_shared<Model>(id_, name_, position_, size_, voxels_, true);
}

std::string Model::ToString() const {
  auto v = [](glm::vec3 p) { return fmt::format("({}, {}, {})", p.x, p.y, p.z); };
  return fmt::format("Id: {}, Name: {}, Position: {}, Size: {}, Voxel Count: {}", id_, name_.value_or(""),
                     v(position_), v(size_), voxels_->size());
}

}  // namespace VoxReader
