#pragma once
#include <cstdint>
#include <set>
#include <unordered_map>

#include "vox/VoxInterfaces.h"

namespace VoxReader {

class VoxelChunk;

// The models of a parsed MAIN chunk, produced one at a time in their fixed order: per
// transform node (file order) that has a shape child, per model id the shape lists. A file
// with SIZE/XYZI pairs but neither transform nor shape nodes (files from before MagicaVoxel
// had a scene graph) yields one unnamed model per pair, in order, at (0, 0, 0).
//
// Construction checks what needs no voxels (pair counts, unique node ids, the scene graph);
// Next() raises the per-model errors (unknown model id, colour index 0) when it gets there.
class ModelSequence {
 public:
  // Most voxels all models of one file may hold together. A few transforms pointing at one
  // large model could otherwise make a small hostile file ask for gigabytes.
  static constexpr int64_t MaxTotalVoxels = int64_t(1) << 26;

  ModelSequence(ChunkPtr mainChunk, PalettePtr palette);

  // The next model, or null once every model has been produced.
  ModelPtr Next();

 private:
  struct Entry {
    int modelId;
    int shapeNodeId;
    std::optional<std::string> name;
    glm::vec3 position;
  };
  glm::vec3 GlobalTranslation(const ITransformNodeChunk& t) const;

  ChunkPtr main_;
  PalettePtr palette_;
  std::vector<std::shared_ptr<const ISizeChunk>> sizes_;
  std::vector<std::shared_ptr<const IVoxelChunk>> voxels_;
  std::vector<const VoxelChunk*> voxelsStored_;  // the reader's own, read from the bytes in place
  std::vector<std::shared_ptr<const ITransformNodeChunk>> transforms_;
  std::unordered_map<int, const IGroupNodeChunk*> groupOfChild_;        // first group listing a node
  std::unordered_map<int, const ITransformNodeChunk*> transformOfChild_;  // first transform over a node
  std::vector<Entry> entries_;
  size_t next_ = 0;
  std::set<int> produced_;
  int64_t voxelTotal_ = 0;
};

}  // namespace VoxReader
