/*
 * Reads 256 colours from the chunk's content; content too short for them makes the parser throw.
 */
#include "vox/PaletteChunk.h"

#include "vox/FormatParser.h"

namespace VoxReader {

PaletteChunk::PaletteChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : Chunk(data, depth, owner) {
  FormatParser p(Content());
  colors_ = p.ParseColors(256);
}

}  // namespace VoxReader
