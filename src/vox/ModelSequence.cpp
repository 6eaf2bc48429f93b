/*
 * Turns the chunks under MAIN into placed models, one per call. The constructor pairs sizes with
 * voxel chunks, checks the scene graph and fills a list of entries, each a model id with its name
 * and summed translation. Next() moves a cursor along that list and builds the voxels only then,
 * so a bad model id or colour index surfaces there and not at construction. The lookup maps hold
 * raw pointers, which stay valid because main_ keeps the chunks alive.
 */
#include "vox/ModelSequence.h"

#include <fmt/format.h>

#include "vox/Model.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxelChunk.h"

namespace VoxReader {

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void BadColorIndex(int colorIndex, int modelId) {
  throw ArgumentOutOfRangeException(
      fmt::format("Voxel colour index {} of model {} is out of range (1..255).", colorIndex, modelId), "colorIndex");
}

glm::vec3 FirstFrameTranslation(const ITransformNodeChunk& t) {
  return t.Frames().empty() ? glm::vec3(0) : t.Frames().front().Translation;
}
}  // namespace

ModelSequence::ModelSequence(ChunkPtr mainChunk, PalettePtr palette)
    : main_(std::move(mainChunk)), palette_(std::move(palette)) {
  sizes_ = main_->GetChildren<ISizeChunk>();
  voxels_ = main_->GetChildren<IVoxelChunk>();
  // Null where the chunk is another IVoxelChunk implementation; Next() then goes through Voxels()
  // instead of the raw records.
  for (const auto& v : voxels_) voxelsStored_.push_back(dynamic_cast<const VoxelChunk*>(v.get()));
  if (sizes_.size() != voxels_.size()) {
    throw InvalidDataException(
        "Can not extract models, because the number of SIZE chunks does not match the number of XYZI chunks!");
  }
  auto shapes = main_->GetChildren<IShapeNodeChunk>();
  transforms_ = main_->GetChildren<ITransformNodeChunk>();
  auto groups = main_->GetChildren<IGroupNodeChunk>();

  std::set<int> ids;
  for (const auto& c : main_->Children()) {
    const ChunkType t = c->Type();
    if (t != ChunkType::TransformNode && t != ChunkType::GroupNode && t != ChunkType::ShapeNode) continue;
    if (auto node = std::dynamic_pointer_cast<const INodeChunk>(c)) {
      // A second node with the same id would make the id lookups below ambiguous.
      if (!ids.insert(node->NodeId()).second) {
        throw InvalidDataException(fmt::format("Node id {} is used by more than one node!", node->NodeId()));
      }
    }
  }

  if (transforms_.empty() && shapes.empty()) {
    // No shape node exists here, so -1 fills its place.
    for (int m = 0; m < static_cast<int>(sizes_.size()); ++m) entries_.push_back({m, -1, std::nullopt, glm::vec3(0)});
    return;
  }

  for (const auto& g : groups)
    for (int child : g->ChildrenNodes()) groupOfChild_.emplace(child, g.get());
  // emplace keeps the first entry, so with two transforms over one node the earlier one in the
  // list wins.
  for (const auto& t : transforms_) transformOfChild_.emplace(t->ChildNodeId(), t.get());
  std::unordered_map<int, const IShapeNodeChunk*> shapeById;
  for (const auto& s : shapes) shapeById.emplace(s->NodeId(), s.get());

  for (const auto& t : transforms_) {
    auto it = shapeById.find(t->ChildNodeId());
    if (it == shapeById.end()) continue;
    const glm::vec3 position = GlobalTranslation(*t);
    for (int m : it->second->Models()) entries_.push_back({m, it->second->NodeId(), t->Name(), position});
  }
}

// Climbs from a transform to the group listing it, then to the transform over that group, adding
// translations; rotation is not applied. Translation (1, 0, 0) under (10, 0, 0) gives (11, 0, 0).
glm::vec3 ModelSequence::GlobalTranslation(const ITransformNodeChunk& t) const {
  glm::vec3 sum = FirstFrameTranslation(t);
  const ITransformNodeChunk* at = &t;
  // A parent chain longer than the number of transforms has come round in a cycle.
  for (size_t steps = 0;; ++steps) {
    auto g = groupOfChild_.find(at->NodeId());
    if (g == groupOfChild_.end()) break;
    auto p = transformOfChild_.find(g->second->NodeId());
    if (p == transformOfChild_.end()) break;
    // With 3 transforms a chain without a loop climbs at most twice, so reaching a fourth climb
    // proves a cycle.
    if (steps >= transforms_.size()) {
      throw InvalidDataException("Can not extract models, because the scene graph has a cycle!");
    }
    at = p->second;
    sum += FirstFrameTranslation(*at);
  }
  return sum;
}

ModelPtr ModelSequence::Next() {
  if (next_ >= entries_.size()) return nullptr;
  // The cursor moves before the checks, so a call after an exception goes on with the following
  // entry.
  const Entry& e = entries_[next_++];
  if (e.modelId < 0 || e.modelId >= static_cast<int>(sizes_.size())) {
    throw ArgumentOutOfRangeException(
        fmt::format("Model id {} of shape node {} has no SIZE/XYZI pair (the file has {}).", e.modelId,
                    e.shapeNodeId, sizes_.size()),
        "modelId");
  }
  const glm::vec3 size = sizes_[e.modelId]->Size();
  const IVoxelChunk& chunk = *voxels_[e.modelId];
  const auto* stored = voxelsStored_[static_cast<size_t>(e.modelId)];
  const size_t count = stored ? stored->Count() : chunk.Voxels().size();
  voxelTotal_ += static_cast<int64_t>(count);
  // Tested before the reserve, so the limit also bounds memory; a model placed twice counts twice.
  if (voxelTotal_ > MaxTotalVoxels) {
    throw InvalidDataException(
        fmt::format("Can not extract models, because they would hold more than {} voxels!", MaxTotalVoxels));
  }
  const auto& colors = palette_->Colors();
  const int colorCount = static_cast<int>(colors.size());
  auto out = std::make_shared<std::vector<Voxel>>();
  out->reserve(count);
  const glm::vec3 half = size / 2.0f;
  if (stored) {
    // Straight from the file's bytes: no RawVoxel array in between.
    const uint8_t* p = stored->Records().data();
    const glm::vec4* palette = colors.data();
    for (size_t i = 0; i < count; ++i, p += 4) {
      const int colorIndex = p[3];
      if (colorIndex < 1 || colorIndex > colorCount) BadColorIndex(colorIndex, e.modelId);
      const glm::vec3 position(p[0], p[1], p[2]);
      // Colour index 1 is palette entry 0. Cell 0 of a model with side 4 at position 10 lands at
      // 10 + 0 - 2 = 8.
      out->push_back(Voxel{position, e.position + position - half, palette[colorIndex - 1]});
    }
  } else {
    for (const RawVoxel& r : chunk.Voxels()) {
      if (r.ColorIndex < 1 || r.ColorIndex > colorCount) BadColorIndex(r.ColorIndex, e.modelId);
      out->push_back(Voxel{r.Position, e.position + r.Position - half, colors[static_cast<size_t>(r.ColorIndex - 1)]});
    }
  }
  // Inserted only after the voxels have passed, so the first model built from an id is the
  // original and later ones are copies.
  const bool isCopy = !produced_.insert(e.modelId).second;
  return std::make_shared<Model>(e.modelId, e.name, e.position, size, std::move(out), isCopy);
}

}  // namespace VoxReader
