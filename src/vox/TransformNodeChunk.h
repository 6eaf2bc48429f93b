#pragma once
#include "vox/NodeChunk.h"

namespace VoxReader {

// "nTRN": places its child (a group or a shape) in the scene; the first frame's "_t" is
// the translation the reader uses.
class TransformNodeChunk : public NodeChunk, public virtual ITransformNodeChunk {
 public:
  TransformNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);

  const std::optional<std::string>& Name() const override { return name_; }
  bool IsHidden() const override { return hidden_; }
  int ChildNodeId() const override { return childNodeId_; }
  int ReservedId() const override { return reservedId_; }
  int LayerId() const override { return layerId_; }
  const std::vector<Frame>& Frames() const override { return frames_; }
  int FrameCount() const override { return frameCount_; }

  // Frame attribute parsing, exposed for tests: "_r" as a decimal byte, "_t" as three
  // decimal ints split on single spaces. Malformed values raise InvalidDataException.
  static Frame ParseFrame(const Dictionary& attributes);

 private:
  std::optional<std::string> name_;
  bool hidden_ = false;
  int childNodeId_ = 0;
  int reservedId_ = 0;
  int layerId_ = 0;
  std::vector<Frame> frames_;
  int frameCount_ = 0;
};

}  // namespace VoxReader
