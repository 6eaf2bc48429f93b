#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace VoxReader {

// Chunk kinds of a MagicaVoxel file; any id not listed here makes the whole file unreadable.
enum class ChunkType {
  Main = 0,
  Pack = 1,
  Size = 2,
  Voxel = 3,
  Palette = 4,
  MaterialOld = 5,
  MaterialNew = 6,
  TransformNode = 7,
  GroupNode = 8,
  ShapeNode = 9,
  Layer = 10,
  Object = 11,
  Camera = 12,
  Note = 13,
  IndexMap = 14,
};

const char* ChunkTypeName(ChunkType type);

// The four-character id to type table, built once.
class ChunkTypeMapping {
 public:
  static const std::unordered_map<std::string, ChunkType>& Map();
  // Throws ArgumentOutOfRangeException (argument "chunkType") for an id not in the table.
  static ChunkType Resolve(std::string_view id);
  static const char* Id(ChunkType type);
};

}  // namespace VoxReader
