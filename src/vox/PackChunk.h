#pragma once
#include "vox/Chunk.h"

namespace VoxReader {

// "PACK": the number of models in the file.
class PackChunk : public Chunk, public virtual IPackChunk {
 public:
  PackChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  int ModelCount() const override { return modelCount_; }

 private:
  int modelCount_ = 0;
};

}  // namespace VoxReader
