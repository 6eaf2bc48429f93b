/*
 * Reads the three side lengths of a model from the start of its content.
 */
#include "vox/SizeChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

SizeChunk::SizeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : Chunk(data, depth, owner) {
  FormatParser p(Content());
  size_ = p.ParseVector3();
}

}  // namespace VoxReader
