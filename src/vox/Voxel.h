#pragma once
#include <glm/glm.hpp>

namespace VoxReader {

// A voxel of a model as the reader hands it out.
struct Voxel {
  glm::vec3 Position{0, 0, 0};        // cell inside its model
  glm::vec3 GlobalPosition{0, 0, 0};  // place in the file's scene
  glm::vec4 Color{0, 0, 0, 0};        // palette colour, 0..255 scale
};

}  // namespace VoxReader
