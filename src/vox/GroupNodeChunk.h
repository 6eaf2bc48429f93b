/*
 * Keeps the child node ids of a group in the order they were parsed, for code that walks or climbs
 * the scene graph.
 */
#pragma once
#include "vox/NodeChunk.h"

namespace VoxReader {

// "nGRP": a list of child transform nodes.
class GroupNodeChunk : public NodeChunk, public virtual IGroupNodeChunk {
 public:
  GroupNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner);
  const std::vector<int>& ChildrenNodes() const override { return children_; }
  int ChildrenCount() const override { return childrenCount_; }

 private:
  std::vector<int> children_;
  int childrenCount_ = 0;
};

}  // namespace VoxReader
