#pragma once
#include "vox/NodeChunk.h"

namespace VoxReader {

// "nSHP": the models (by SIZE/XYZI pair index) shown at its transform. Per-model
// attributes are read and dropped.
class ShapeNodeChunk : public NodeChunk, public virtual IShapeNodeChunk {
 public:
  ShapeNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  const std::vector<int>& Models() const override { return models_; }
  int ModelCount() const override { return modelCount_; }

 private:
  std::vector<int> models_;
  int modelCount_ = 0;
};

}  // namespace VoxReader
