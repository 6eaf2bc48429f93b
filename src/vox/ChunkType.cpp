/*
 * Translates between chunk ids, enum values and display names. A single table feeds the lookups:
 * three functions scan it directly, and Map builds its hash map from it on first use. A new kind
 * therefore needs an enum value and one row here.
 */
#include "vox/ChunkType.h"

#include "vox/VoxExceptions.h"

namespace VoxReader {

namespace {
struct Entry {
  const char* id;
  ChunkType type;
  const char* name;
};
// Ids are matched exactly, case included: "nTRN" resolves, "NTRN" throws.
constexpr Entry kEntries[] = {
    {"MAIN", ChunkType::Main, "Main"},
    {"PACK", ChunkType::Pack, "Pack"},
    {"SIZE", ChunkType::Size, "Size"},
    {"XYZI", ChunkType::Voxel, "Voxel"},
    {"RGBA", ChunkType::Palette, "Palette"},
    {"MATT", ChunkType::MaterialOld, "MaterialOld"},
    {"MATL", ChunkType::MaterialNew, "MaterialNew"},
    {"nTRN", ChunkType::TransformNode, "TransformNode"},
    {"nGRP", ChunkType::GroupNode, "GroupNode"},
    {"nSHP", ChunkType::ShapeNode, "ShapeNode"},
    {"LAYR", ChunkType::Layer, "Layer"},
    {"rOBJ", ChunkType::Object, "Object"},
    {"rCAM", ChunkType::Camera, "Camera"},
    {"NOTE", ChunkType::Note, "Note"},
    {"IMAP", ChunkType::IndexMap, "IndexMap"},
};
}  // namespace

const char* ChunkTypeName(ChunkType type) {
  for (const auto& e : kEntries)
    if (e.type == type) return e.name;
  // Reached only by a value outside the enum, since each listed kind has a row. Callers get
  // printable text, not null.
  return "?";
}

const std::unordered_map<std::string, ChunkType>& ChunkTypeMapping::Map() {
  // Built on the first call and never freed, so the returned reference stays valid during shutdown
  // too.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, ChunkType>();
    for (const auto& e : kEntries) m->emplace(e.id, e.type);
    return m;
  }();
  return *map;
}

ChunkType ChunkTypeMapping::Resolve(std::string_view id) {
  // Every chunk of every file comes through here: fifteen short compares beat hashing a string.
  for (const auto& e : kEntries)
    if (id == e.id) return e.type;
  throw ArgumentOutOfRangeException(
      "Could not resolve '" + std::string(id) + "' to an internal chunk type. Has the format specification changed?",
      "chunkType");
}

const char* ChunkTypeMapping::Id(ChunkType type) {
  for (const auto& e : kEntries)
    if (e.type == type) return e.id;
  // Unlike Resolve this does not throw, so it can be used while composing a message.
  return "????";
}

}  // namespace VoxReader
