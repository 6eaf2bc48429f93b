#pragma once
#include "vox/Chunk.h"

namespace VoxReader {

// "RGBA": 256 palette colours; entry i is colour index i + 1.
class PaletteChunk : public Chunk, public virtual IPaletteChunk {
 public:
  PaletteChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  const std::vector<glm::vec4>& Colors() const override { return colors_; }

 private:
  std::vector<glm::vec4> colors_;
};

}  // namespace VoxReader
