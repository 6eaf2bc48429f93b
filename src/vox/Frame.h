#pragma once
#include <cstdint>

#include <glm/glm.hpp>

namespace VoxReader {

// One animation frame of a transform node; only the first frame places a model.
struct Frame {
  uint8_t Rotation = 0;              // "_r", the packed rotation byte (not applied)
  glm::vec3 Translation{0, 0, 0};    // "_t"
};

}  // namespace VoxReader
