#include "vox/ChunkFactory.h"

#include <string>

#include "vox/GroupNodeChunk.h"
#include "vox/PackChunk.h"
#include "vox/PaletteChunk.h"
#include "vox/ShapeNodeChunk.h"
#include "vox/SizeChunk.h"
#include "vox/TransformNodeChunk.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxelChunk.h"

namespace VoxReader {

ChunkPtr ChunkFactory::Parse(std::span<const uint8_t> data, int depth) {
  if (data.data() == nullptr) throw ArgumentNullException("data is null!", "data");
  if (data.empty()) throw ArgumentException("data is empty!", "data");
  if (depth > MaxDepth) {
    throw InvalidDataException("Chunks are nested more than " + std::to_string(MaxDepth) + " levels deep!");
  }
  if (data.size() < 4) {
    throw ArgumentOutOfRangeException("Unexpected end of data: a chunk id needs 4 bytes, only " +
                                          std::to_string(data.size()) + " left.",
                                      "count");
  }
  const std::string id(reinterpret_cast<const char*>(data.data()), 4);
  switch (ChunkTypeMapping::Resolve(id)) {
    case ChunkType::Pack: return std::make_shared<PackChunk>(data, depth);
    case ChunkType::Size: return std::make_shared<SizeChunk>(data, depth);
    case ChunkType::Voxel: return std::make_shared<VoxelChunk>(data, depth);
    case ChunkType::Palette: return std::make_shared<PaletteChunk>(data, depth);
    case ChunkType::TransformNode: return std::make_shared<TransformNodeChunk>(data, depth);
    case ChunkType::GroupNode: return std::make_shared<GroupNodeChunk>(data, depth);
    case ChunkType::ShapeNode: return std::make_shared<ShapeNodeChunk>(data, depth);
    default: return std::make_shared<Chunk>(data, depth);
  }
}

}  // namespace VoxReader
