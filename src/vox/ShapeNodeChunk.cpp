#include "vox/ShapeNodeChunk.h"

namespace VoxReader {

ShapeNodeChunk::ShapeNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : NodeChunk(data, depth, owner) {
  FormatParser p = AfterNodePart();
  modelCount_ = p.ParseInt32();
  // Each entry is a model id and at least an empty dictionary.
  if (modelCount_ > 0) p.Require(int64_t(modelCount_) * 8, "the shape's models");
  else p.Require(modelCount_, "shape model count");
  models_.reserve(static_cast<size_t>(modelCount_));
  for (int i = 0; i < modelCount_; ++i) {
    models_.push_back(p.ParseInt32());
    p.ParseDictionary();
  }
}

}  // namespace VoxReader
