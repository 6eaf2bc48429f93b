#pragma once
#include "vox/Chunk.h"
#include "vox/FormatParser.h"

namespace VoxReader {

// Common start of the scene-graph chunks: node id and attribute dictionary.
class NodeChunk : public Chunk, public virtual INodeChunk {
 public:
  NodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  int NodeId() const override { return nodeId_; }
  const Dictionary& Attributes() const override { return attributes_; }

 protected:
  // A cursor over the content just past the node id and dictionary.
  FormatParser AfterNodePart() const;

 private:
  int nodeId_ = 0;
  Dictionary attributes_;
  int64_t nodeEnd_ = 0;
};

}  // namespace VoxReader
