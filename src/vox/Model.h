#pragma once
#include "vox/VoxInterfaces.h"

namespace VoxReader {

// One placed model: a SIZE/XYZI pair at a transform node's place in the scene.
class Model : public IModel, public std::enable_shared_from_this<Model> {
 public:
  Model(int id, std::optional<std::string> name, glm::vec3 position, glm::vec3 size,
        std::shared_ptr<const std::vector<Voxel>> voxels, bool isCopy);

  int Id() const override { return id_; }
  const std::optional<std::string>& Name() const override { return name_; }
  glm::vec3 Position() const override { return position_; }
  glm::vec3 Size() const override { return size_; }
  const std::vector<Voxel>& Voxels() const override { return *voxels_; }
  bool IsCopy() const override { return isCopy_; }
  ModelPtr GetCopy() const override;
  // "Id: {0}, Name: {1}, Position: {2}, Size: {3}, Voxel Count: {4}"
  std::string ToString() const override;

 private:
  int id_;
  std::optional<std::string> name_;
  glm::vec3 position_;
  glm::vec3 size_;
  std::shared_ptr<const std::vector<Voxel>> voxels_;
  bool isCopy_;
};

}  // namespace VoxReader
