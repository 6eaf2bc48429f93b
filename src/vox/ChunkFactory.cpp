/*
 * Checks the bytes and the nesting depth, settles who keeps the bytes alive, then picks a class by
 * the chunk's id. Chunk's constructor parses the children, which leads back here one level deeper
 * with the same owner.
 */
#include "vox/ChunkFactory.h"

#include <memory>
#include <string>
#include <vector>

#include "vox/GroupNodeChunk.h"
#include "vox/PackChunk.h"
#include "vox/PaletteChunk.h"
#include "vox/ShapeNodeChunk.h"
#include "vox/SizeChunk.h"
#include "vox/TransformNodeChunk.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxelChunk.h"

namespace VoxReader {

ChunkPtr ChunkFactory::Parse(std::span<const uint8_t> data, int depth, ByteOwner owner) {
  if (data.data() == nullptr) throw ArgumentNullException("data is null!", "data");
  if (data.empty()) throw ArgumentException("data is empty!", "data");
  // Checked before a chunk is built, so this is where runaway recursion ends: depths up to 64
  // pass, 65 throws.
  if (depth > MaxDepth) {
    throw InvalidDataException("Chunks are nested more than " + std::to_string(MaxDepth) + " levels deep!");
  }
  if (data.size() < 4) {
    throw ArgumentOutOfRangeException("Unexpected end of data: a chunk id needs 4 bytes, only " +
                                          std::to_string(data.size()) + " left.",
                                      "count");
  }
  // The view must move to the copy before a chunk is built on it. Moving the shared pointer leaves
  // the vector in place, so the view stays valid. Children receive this owner and are not copied
  // again.
  if (!owner) {
    auto copy = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    data = std::span<const uint8_t>(*copy);
    owner = std::move(copy);
  }
  const std::string_view id(reinterpret_cast<const char*>(data.data()), 4);
  switch (ChunkTypeMapping::Resolve(id)) {
    case ChunkType::Pack: return std::make_shared<PackChunk>(data, depth, owner);
    case ChunkType::Size: return std::make_shared<SizeChunk>(data, depth, owner);
    case ChunkType::Voxel: return std::make_shared<VoxelChunk>(data, depth, owner);
    case ChunkType::Palette: return std::make_shared<PaletteChunk>(data, depth, owner);
    case ChunkType::TransformNode: return std::make_shared<TransformNodeChunk>(data, depth, owner);
    case ChunkType::GroupNode: return std::make_shared<GroupNodeChunk>(data, depth, owner);
    case ChunkType::ShapeNode: return std::make_shared<ShapeNodeChunk>(data, depth, owner);
    // Takes the known kinds without a class of their own; an unknown id has already thrown in
    // Resolve.
    default: return std::make_shared<Chunk>(data, depth, owner);
  }
}

}  // namespace VoxReader
