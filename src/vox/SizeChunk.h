#pragma once
#include "vox/Chunk.h"

namespace VoxReader {

// "SIZE": a model's extent in cells.
class SizeChunk : public Chunk, public virtual ISizeChunk {
 public:
  SizeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  glm::vec3 Size() const override { return size_; }

 private:
  glm::vec3 size_{0};
};

}  // namespace VoxReader
