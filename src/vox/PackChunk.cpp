/*
 * Reads the model count from the first four bytes of the chunk's content.
 */
#include "vox/PackChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

PackChunk::PackChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : Chunk(data, depth, owner) {
  FormatParser p(Content());
  modelCount_ = p.ParseInt32();
}

}  // namespace VoxReader
