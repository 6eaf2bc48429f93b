/*
 * Parses the node id and attributes, then remembers where they ended so that derived constructors
 * can continue from there.
 */
#include "vox/NodeChunk.h"

namespace VoxReader {

NodeChunk::NodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : Chunk(data, depth, owner) {
  FormatParser p(Content());
  nodeId_ = p.ParseInt32();
  attributes_ = p.ParseDictionary();
  nodeEnd_ = p.CurrentOffset();
}

FormatParser NodeChunk::AfterNodePart() const {
  return FormatParser(Content().subspan(static_cast<size_t>(nodeEnd_)));
}

}  // namespace VoxReader
