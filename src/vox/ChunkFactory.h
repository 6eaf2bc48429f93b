#pragma once
#include <cstdint>
#include <span>

#include "vox/VoxInterfaces.h"

namespace VoxReader {

// Reads a chunk's id and builds the chunk class its type calls for.
class ChunkFactory {
 public:
  // Deepest nesting accepted: MagicaVoxel nests one level below MAIN; this only keeps a
  // hostile file from exhausting the stack.
  static constexpr int MaxDepth = 64;
  // Parses the one chunk at the start of `data`; `depth` 0 is the top-level chunk. The chunks
  // point into `data` and keep `owner` alive; without an owner the bytes are copied once, so
  // the chunks do not depend on the caller's bytes.
  static ChunkPtr Parse(std::span<const uint8_t> data, int depth = 0, ByteOwner owner = nullptr);
};

}  // namespace VoxReader
