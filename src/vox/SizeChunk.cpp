#include "vox/SizeChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

SizeChunk::SizeChunk(std::span<const uint8_t> data, int depth) : Chunk(data, depth) {
  FormatParser p(Content());
  size_ = p.ParseVector3();
}

}  // namespace VoxReader
