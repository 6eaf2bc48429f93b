#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vox/VoxInterfaces.h"

namespace VoxReader {

// A chunk as stored: id, content bytes (in place, in the file's bytes it shares) and the
// child chunks, parsed recursively.
// Kinds with no class of their own (MAIN, MATT, MATL, LAYR, rOBJ, rCAM, NOTE, IMAP) stay
// plain chunks that keep their content raw.
class Chunk : public virtual IChunk {
 public:
  // `data` starts at the chunk's id; it may run on past the chunk. `owner` keeps `data`
  // alive for as long as the chunk lives.
  Chunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);

  ChunkType Type() const override { return type_; }
  std::span<const uint8_t> Content() const override { return content_; }
  const std::vector<ChunkPtr>& Children() const override { return children_; }
  int64_t TotalBytes() const override { return totalBytes_; }
  std::string ToString() const override;

 private:
  ChunkType type_;
  ByteOwner owner_;
  std::span<const uint8_t> content_;
  std::vector<ChunkPtr> children_;
  int64_t totalBytes_ = 0;
};

}  // namespace VoxReader
