/*
 * Reads one chunk, header first, then its content as a view and its children through FormatParser,
 * which goes back to ChunkFactory for each child.
 */
#include "vox/Chunk.h"

#include <fmt/format.h>

#include "vox/FormatParser.h"
#include "vox/VoxExceptions.h"

namespace VoxReader {

Chunk::Chunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner) : owner_(owner) {
  if (data.data() == nullptr) throw ArgumentNullException("data is null!", "data");
  if (data.empty()) throw ArgumentException("data is empty!", "data");
  FormatParser p(data, depth, owner);
  p.Require(4, "a string");
  type_ = ChunkTypeMapping::Resolve(std::string_view(reinterpret_cast<const char*>(data.data()), 4));
  p.ParseSpan(4);
  const int64_t contentSize = p.ParseInt32();
  const int64_t childrenSize = p.ParseInt32();
  content_ = p.ParseSpan(contentSize);
  children_ = p.ParseChunks(childrenSize);
  // The 12 is the id and two size ints, 4 bytes each. With 8 content bytes and no children the
  // total is 20, which is how far GetChunks moves to the next sibling.
  totalBytes_ = 12 + contentSize + childrenSize;
}

std::string Chunk::ToString() const {
  return fmt::format("{} ({}): {} content bytes, {} children, {} bytes in all", ChunkTypeName(type_),
                     ChunkTypeMapping::Id(type_), content_.size(), children_.size(), totalBytes_);
}

}  // namespace VoxReader
