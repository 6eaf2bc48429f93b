/*
 * Reads a group's child ids from the bytes that follow the common node part.
 */
#include "vox/GroupNodeChunk.h"

namespace VoxReader {

GroupNodeChunk::GroupNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : NodeChunk(data, depth, owner) {
  FormatParser p = AfterNodePart();
  childrenCount_ = p.ParseInt32();
  // Checked in 64 bits before the reserve: 10 children need 40 bytes.
  if (childrenCount_ > 0) p.Require(int64_t(childrenCount_) * 4, "the group's children");
  else p.Require(childrenCount_, "group child count");
  children_.reserve(static_cast<size_t>(childrenCount_));
  for (int i = 0; i < childrenCount_; ++i) children_.push_back(p.ParseInt32());
}

}  // namespace VoxReader
