#pragma once
#include "vox/VoxInterfaces.h"

namespace VoxReader {

// The file's 256 colours (0..255 scale); colour index i of a voxel is entry i - 1.
class Palette : public IPalette {
 public:
  explicit Palette(std::vector<glm::vec4> colors) : colors_(std::move(colors)) {}
  const std::vector<glm::vec4>& Colors() const override { return colors_; }

 private:
  std::vector<glm::vec4> colors_;
};

}  // namespace VoxReader
