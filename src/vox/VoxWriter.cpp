/*
 * Collects models, colours and a tree of groups and instances, and serialises them as a .vox file.
 * Adding a model or group returns the number that later calls take, so models come before their
 * instances and parent groups before what they hold. Groups and instances share one node list, and
 * a second list maps each group number to its node. Writing changes none of this state, so it can
 * be repeated or followed by more additions.
 */
#include "vox/VoxWriter.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "vox/VoxBytes.h"

namespace VoxReader {

namespace {
using Bytes = VoxBytes::Bytes;

// Our default palette: a grey ramp, then hues at four brightness levels.
std::array<glm::u8vec4, 256> DefaultPalette() {
  std::array<glm::u8vec4, 256> p{};
  // Entries 0 to 31 fall from 255 to 7 in steps of 8.
  for (int i = 0; i < 32; ++i) {
    const uint8_t v = static_cast<uint8_t>(255 - i * 8);
    p[i] = {v, v, v, 255};
  }
  for (int i = 32; i < 256; ++i) {
    // The other 224 entries form four bands of 56 hues, with h running from 0 to just under 6 and
    // level going 1.0, 0.8, 0.6, 0.4. Entry 102 has h = 1.5, level 0.8 and x = 0.5, which gives
    // (102, 204, 0).
    const float h = static_cast<float>((i - 32) % 56) / 56.0f * 6.0f;
    const float level = 1.0f - 0.2f * static_cast<float>((i - 32) / 56);
    const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
    glm::vec3 c = h < 1 ? glm::vec3(1, x, 0) : h < 2 ? glm::vec3(x, 1, 0) : h < 3 ? glm::vec3(0, 1, x)
                : h < 4 ? glm::vec3(0, x, 1) : h < 5 ? glm::vec3(x, 0, 1) : glm::vec3(1, 0, x);
    c *= level * 255.0f;
    p[i] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
  }
  return p;
}
}  // namespace

VoxWriter::VoxWriter() : palette_(DefaultPalette()) {
  // Node 0 is the root and also group 0, so parent 0 is valid before any AddGroup call. Its own
  // parent is -1.
  nodes_.push_back({-1, true, -1, glm::ivec3(0), std::nullopt, false});
  groupNode_.push_back(0);
}

int VoxWriter::AddModel(glm::ivec3 size, std::vector<Cell> cells) {
  for (int a = 0; a < 3; ++a) {
    // Cell coordinates are written as single bytes, 0..255, hence sides of up to 256.
    if (size[a] < 1 || size[a] > 256) {
      throw std::invalid_argument(fmt::format("Model size {}x{}x{} is outside 1..256.", size.x, size.y, size.z));
    }
  }
  // All cells are checked before the model is stored, so a throw leaves the writer unchanged. Two
  // cells at the same place are both kept.
  for (const Cell& c : cells) {
    if (c.x >= size.x || c.y >= size.y || c.z >= size.z) {
      throw std::invalid_argument(fmt::format("Voxel ({}, {}, {}) lies outside the {}x{}x{} model.", c.x, c.y,
                                              c.z, size.x, size.y, size.z));
    }
    if (c.colorIndex == 0) throw std::invalid_argument("Voxel colour index 0 is not a palette entry.");
  }
  models_.push_back({size, std::move(cells)});
  return static_cast<int>(models_.size()) - 1;
}

void VoxWriter::SetColor(int colorIndex, glm::u8vec4 rgba) {
  if (colorIndex < 1 || colorIndex > 255) {
    throw std::invalid_argument(fmt::format("Colour index {} is outside 1..255.", colorIndex));
  }
  // Colour index 1 lives in slot 0. Slot 255 can't be reached from here and keeps its default.
  palette_[static_cast<size_t>(colorIndex - 1)] = rgba;
}

int VoxWriter::AddGroup(int parent, glm::ivec3 translation, std::optional<std::string> name) {
  if (parent < 0 || parent >= static_cast<int>(groupNode_.size())) {
    throw std::invalid_argument(fmt::format("Group {} does not exist.", parent));
  }
  nodes_.push_back({parent, true, -1, translation, std::move(name), false});
  // Group numbers and node indices drift apart once instances are added: an instance at node 1
  // followed by a group at node 2 makes that group number 1. Node.parent holds the group number.
  groupNode_.push_back(static_cast<int>(nodes_.size()) - 1);
  return static_cast<int>(groupNode_.size()) - 1;
}

void VoxWriter::AddInstance(int modelId, int parent, glm::ivec3 translation, std::optional<std::string> name,
                            bool hidden) {
  if (modelId < 0 || modelId >= static_cast<int>(models_.size())) {
    throw std::invalid_argument(fmt::format("Model {} does not exist.", modelId));
  }
  if (parent < 0 || parent >= static_cast<int>(groupNode_.size())) {
    throw std::invalid_argument(fmt::format("Group {} does not exist.", parent));
  }
  nodes_.push_back({parent, false, modelId, translation, std::move(name), hidden});
}

std::vector<uint8_t> VoxWriter::Write() const {
  Bytes children;
  // Models are written in the order they were added, because shape nodes refer to them by that
  // index. Each SIZE goes directly before its XYZI.
  for (const ModelData& m : models_) {
    Bytes size;
    VoxBytes::Int(size, m.size.x);
    VoxBytes::Int(size, m.size.y);
    VoxBytes::Int(size, m.size.z);
    VoxBytes::Append(children, VoxBytes::Chunk("SIZE", size));
    Bytes xyzi;
    VoxBytes::Int(xyzi, static_cast<int32_t>(m.cells.size()));
    for (const Cell& c : m.cells) xyzi.insert(xyzi.end(), {c.x, c.y, c.z, c.colorIndex});
    VoxBytes::Append(children, VoxBytes::Chunk("XYZI", xyzi));
  }

  // With only the root present, the file holds just models and palette.
  const bool sceneGraph = nodes_.size() > 1;
  if (sceneGraph) {
    // Every node is a transform (id 2k) with a group or shape (id 2k + 1) below it.
    std::vector<std::vector<int>> groupChildren(groupNode_.size());
    // Starts at 1 because the root's parent of -1 is no valid index. A group lists its children by
    // transform id: node 3 in group 1 adds 6 to groupChildren[1].
    for (size_t k = 1; k < nodes_.size(); ++k) groupChildren[static_cast<size_t>(nodes_[k].parent)].push_back(static_cast<int>(2 * k));
    // The reverse of groupNode_; instances keep -1, and the value is read only for groups.
    std::vector<int> groupOfNode(nodes_.size(), -1);
    for (size_t g = 0; g < groupNode_.size(); ++g) groupOfNode[static_cast<size_t>(groupNode_[g])] = static_cast<int>(g);

    for (size_t k = 0; k < nodes_.size(); ++k) {
      const Node& n = nodes_[k];
      VoxBytes::Pairs attrs;
      if (n.name) attrs.emplace_back("_name", *n.name);
      if (n.hidden) attrs.emplace_back("_hidden", "1");
      Bytes trn;
      VoxBytes::Int(trn, static_cast<int32_t>(2 * k));
      VoxBytes::Dictionary(trn, attrs);
      VoxBytes::Int(trn, static_cast<int32_t>(2 * k + 1));
      VoxBytes::Int(trn, -1);                // reserved
      VoxBytes::Int(trn, k == 0 ? -1 : 0);   // layer
      VoxBytes::Int(trn, 1);                 // one frame
      VoxBytes::Pairs frame;
      // The root carries no translation; other nodes get one even when it is zero.
      if (k != 0) frame.emplace_back("_t", fmt::format("{} {} {}", n.translation.x, n.translation.y, n.translation.z));
      VoxBytes::Dictionary(trn, frame);
      VoxBytes::Append(children, VoxBytes::Chunk("nTRN", trn));

      Bytes below;
      VoxBytes::Int(below, static_cast<int32_t>(2 * k + 1));
      VoxBytes::Dictionary(below, {});
      if (n.isGroup) {
        const auto& list = groupChildren[static_cast<size_t>(groupOfNode[k])];
        VoxBytes::Int(below, static_cast<int32_t>(list.size()));
        for (int c : list) VoxBytes::Int(below, c);
        VoxBytes::Append(children, VoxBytes::Chunk("nGRP", below));
      } else {
        VoxBytes::Int(below, 1);
        VoxBytes::Int(below, n.modelId);
        VoxBytes::Dictionary(below, {});
        VoxBytes::Append(children, VoxBytes::Chunk("nSHP", below));
      }
    }
    // Eight layers with ids 0 to 7 are declared, though the nodes above use only layer 0.
    for (int layer = 0; layer < 8; ++layer) {
      Bytes layr;
      VoxBytes::Int(layr, layer);
      VoxBytes::Dictionary(layr, {});
      VoxBytes::Int(layr, -1);
      VoxBytes::Append(children, VoxBytes::Chunk("LAYR", layr));
    }
  }

  Bytes rgba;
  for (const auto& c : palette_) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  VoxBytes::Append(children, VoxBytes::Chunk("RGBA", rgba));
  return VoxBytes::File(version_, children);
}

bool VoxWriter::Save(const std::string& path, std::string* error) const {
  // The bytes are built before the file is opened, so an exception here leaves an existing file
  // untouched.
  const auto bytes = Write();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open as well as a failed write, since the write is skipped when the open
  // fails.
  if (!out) {
    if (error) *error = "Could not write '" + path + "'.";
    return false;
  }
  return true;
}

}  // namespace VoxReader
