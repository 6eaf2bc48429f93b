#include "vox/NodeChunk.h"

namespace VoxReader {

NodeChunk::NodeChunk(std::span<const uint8_t> data, int depth) : Chunk(data, depth) {
  FormatParser p(Content());
  nodeId_ = p.ParseInt32();
  attributes_ = p.ParseDictionary();
  nodeEnd_ = p.CurrentOffset();
}

FormatParser NodeChunk::AfterNodePart() const {
  FormatParser p(Content());
  p.ParseBytes(nodeEnd_);
  return FormatParser(p.Rest());
}

}  // namespace VoxReader
