#pragma once
#include <glm/glm.hpp>

namespace VoxReader {

// One XYZI record as stored: cell position and colour index (1..255; 0 is invalid).
struct RawVoxel {
  glm::vec3 Position{0, 0, 0};
  int ColorIndex = 0;
};

}  // namespace VoxReader
