#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace VoxReader {

// Writes MagicaVoxel .vox files: models (SIZE/XYZI pairs), the palette, and a scene graph
// of transform, group and shape nodes with names and translations. With no instances added
// it writes the old node-less layout, which readers take as one model per pair at the origin.
//
// Bad content (a size outside 1..256, a voxel outside its model, colour index 0, an unknown
// model or group) raises std::invalid_argument from the call that adds it.
class VoxWriter {
 public:
  struct Cell {
    uint8_t x, y, z;
    uint8_t colorIndex;  // 1..255: palette entry colorIndex - 1
  };
  static constexpr int RootGroup = 0;

  VoxWriter();

  // Adds a SIZE/XYZI pair; returns its model id.
  int AddModel(glm::ivec3 size, std::vector<Cell> cells);
  // Palette entry for colour index 1..255, components 0..255.
  void SetColor(int colorIndex, glm::u8vec4 rgba);
  void SetPalette(const std::array<glm::u8vec4, 256>& colors) { palette_ = colors; }
  const std::array<glm::u8vec4, 256>& palette() const { return palette_; }
  // A group under `parent`, moved by `translation`; returns the group for further children.
  int AddGroup(int parent, glm::ivec3 translation, std::optional<std::string> name = std::nullopt);
  // Shows a model under a group; `translation` is where its centre goes.
  void AddInstance(int modelId, int parent, glm::ivec3 translation,
                   std::optional<std::string> name = std::nullopt, bool hidden = false);
  // 150 (MagicaVoxel 0.98 to 0.99.6) or 200 (0.99.7).
  void SetVersion(int version) { version_ = version; }

  std::vector<uint8_t> Write() const;
  // Writes to a file; false (and a message in `error`) when the file cannot be written.
  bool Save(const std::string& path, std::string* error = nullptr) const;

 private:
  struct ModelData {
    glm::ivec3 size;
    std::vector<Cell> cells;
  };
  struct Node {  // a transform with a group or a shape below it
    int parent;  // group index, -1 for the root transform
    bool isGroup;
    int modelId;
    glm::ivec3 translation;
    std::optional<std::string> name;
    bool hidden;
  };
  std::vector<ModelData> models_;
  std::vector<Node> nodes_;  // nodes_[0] is the root transform and its group
  std::vector<int> groupNode_;  // group index -> index in nodes_
  std::array<glm::u8vec4, 256> palette_{};
  int version_ = 150;
};

}  // namespace VoxReader
