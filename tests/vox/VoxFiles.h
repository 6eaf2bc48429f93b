#pragma once
// Builds .vox bytes chunk by chunk, including layouts our writer never produces.
#include <array>
#include <string>
#include <vector>

#include "vox/VoxBytes.h"

namespace VoxFiles {

using VoxReader::VoxBytes;
using Bytes = VoxBytes::Bytes;
using Pairs = VoxBytes::Pairs;

inline Bytes Size(int x, int y, int z) {
  Bytes c;
  VoxBytes::Int(c, x);
  VoxBytes::Int(c, y);
  VoxBytes::Int(c, z);
  return VoxBytes::Chunk("SIZE", c);
}
inline Bytes Xyzi(const std::vector<std::array<uint8_t, 4>>& voxels) {
  Bytes c;
  VoxBytes::Int(c, static_cast<int32_t>(voxels.size()));
  for (const auto& v : voxels) c.insert(c.end(), v.begin(), v.end());
  return VoxBytes::Chunk("XYZI", c);
}
// Entry i is (i, 2i, 3i, 255) mod 256 unless given.
inline Bytes Rgba() {
  Bytes c;
  for (int i = 0; i < 256; ++i) c.insert(c.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255});
  return VoxBytes::Chunk("RGBA", c);
}
inline Bytes Trn(int id, const Pairs& attrs, int child, const std::vector<Pairs>& frames, int layer = 0) {
  Bytes c;
  VoxBytes::Int(c, id);
  VoxBytes::Dictionary(c, attrs);
  VoxBytes::Int(c, child);
  VoxBytes::Int(c, -1);
  VoxBytes::Int(c, layer);
  VoxBytes::Int(c, static_cast<int32_t>(frames.size()));
  for (const auto& f : frames) VoxBytes::Dictionary(c, f);
  return VoxBytes::Chunk("nTRN", c);
}
inline Bytes Trn(int id, int child, const std::string& t = "", const Pairs& attrs = {}) {
  Pairs frame;
  if (!t.empty()) frame.emplace_back("_t", t);
  return Trn(id, attrs, child, {frame});
}
inline Bytes Grp(int id, const std::vector<int>& children) {
  Bytes c;
  VoxBytes::Int(c, id);
  VoxBytes::Dictionary(c, {});
  VoxBytes::Int(c, static_cast<int32_t>(children.size()));
  for (int k : children) VoxBytes::Int(c, k);
  return VoxBytes::Chunk("nGRP", c);
}
inline Bytes Shp(int id, const std::vector<int>& models) {
  Bytes c;
  VoxBytes::Int(c, id);
  VoxBytes::Dictionary(c, {});
  VoxBytes::Int(c, static_cast<int32_t>(models.size()));
  for (int m : models) {
    VoxBytes::Int(c, m);
    VoxBytes::Dictionary(c, {{"_f", "0"}});
  }
  return VoxBytes::Chunk("nSHP", c);
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) VoxBytes::Append(out, p);
  return out;
}
inline Bytes File(std::initializer_list<Bytes> children, int version = 150) {
  return VoxBytes::File(version, Cat(children));
}

// A box of `size` cells, every cell filled with `colorIndex`.
inline Bytes Box(int x, int y, int z, uint8_t colorIndex) {
  std::vector<std::array<uint8_t, 4>> v;
  for (int k = 0; k < z; ++k)
    for (int j = 0; j < y; ++j)
      for (int i = 0; i < x; ++i) v.push_back({uint8_t(i), uint8_t(j), uint8_t(k), colorIndex});
  return Cat({Size(x, y, z), Xyzi(v)});
}

// A small tower as a voxel editor saves it, and as the strict reader refuses it: no RGBA chunk
// (the default palette's orange, green and blue), a chunk id of a newer editor, and three
// models in a scene: a base, a turned trunk on it and a cap, placed by transforms in a group.
inline Bytes EditorTower() {
  Bytes extra;
  VoxBytes::Int(extra, 7);
  return File({Box(8, 8, 3, 23), Box(4, 6, 8, 119), Box(6, 6, 2, 164), VoxBytes::Chunk("rLAY", extra),
               Trn(0, 1), Grp(1, {2, 4, 6}), Trn(2, 3, "0 0 1"), Shp(3, {0}),
               Trn(4, {}, 5, {{{"_t", "0 0 7"}, {"_r", "17"}}}), Shp(5, {1}), Trn(6, 7, "0 0 12"), Shp(7, {2})},
              200);
}

}  // namespace VoxFiles
