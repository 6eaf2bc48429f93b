#pragma once
// The game's own models, built in code with our .vox writer. Each model registers itself
// with ORVIK_CONTENT_MODEL("file.vox") { ...fill the writer... } in any .cpp of this tool;
// `content` writes every registered file into assets/models/.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vox/VoxWriter.h"

namespace Content {

using Writer = VoxReader::VoxWriter;
using Cells = std::vector<Writer::Cell>;

// Fragment radii (cells) for a model that also gets pre-cut fragment files.
struct FragmentRadii {
  float min = 2, max = 5;
};

struct ContentModel {
  std::string file;
  std::function<void(Writer&)> build;
  // Set: every model of the file is cut as voxtool's `fragments` would with seed 0, and the
  // cuts written beside it ("x.vox" -> "x_<model>.txt").
  std::optional<FragmentRadii> fragments = std::nullopt;
};

inline std::vector<ContentModel>& Registry() {
  static std::vector<ContentModel> models;
  return models;
}

struct Registrar {
  Registrar(const char* file, void (*build)(Writer&)) { Registry().push_back({file, build}); }
};

// Every cell of a box for which `colour(x, y, z)` is non-zero.
template <typename F>
Cells Fill(glm::ivec3 size, F colour) {
  Cells cells;
  for (int z = 0; z < size.z; ++z)
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        if (const int c = colour(x, y, z))
          cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(c)});
  return cells;
}

// True inside the ball inscribed in a box of `size` cells.
inline bool InBall(glm::ivec3 size, int x, int y, int z) {
  const glm::vec3 c = glm::vec3(size) * 0.5f;
  const glm::vec3 p = glm::vec3(x, y, z) + 0.5f - c;
  const glm::vec3 r = glm::vec3(size) * 0.5f;
  return (p.x * p.x) / (r.x * r.x) + (p.y * p.y) / (r.y * r.y) + (p.z * p.z) / (r.z * r.z) <= 1.0f;
}

// Distance of a cell's centre from the box's vertical (z) axis, in cells.
inline float Radial(glm::ivec3 s, int x, int y) {
  const float dx = float(x) + 0.5f - float(s.x) * 0.5f, dy = float(y) + 0.5f - float(s.y) * 0.5f;
  return std::sqrt(dx * dx + dy * dy);
}

// One model of `size` from `cell(x, y, z)` (a palette index, 0 for empty), standing on the origin
// under the file's root, after `palette(w)` has set the file's colours.
template <typename P, typename F>
void PaintedModel(Writer& w, P palette, const char* name, glm::ivec3 size, F cell) {
  palette(w);
  const int m = w.AddModel(size, Fill(size, cell));
  w.AddInstance(m, Writer::RootGroup, {0, 0, size.z / 2}, name);
}

}  // namespace Content

#define ORVIK_CONTENT_CONCAT2(a, b) a##b
#define ORVIK_CONTENT_CONCAT(a, b) ORVIK_CONTENT_CONCAT2(a, b)
#define ORVIK_CONTENT_MODEL(file)                                                                     \
  static void ORVIK_CONTENT_CONCAT(BuildContent_, __LINE__)(::Content::Writer&);                    \
  static ::Content::Registrar ORVIK_CONTENT_CONCAT(contentRegistrar_, __LINE__)(                     \
      file, &ORVIK_CONTENT_CONCAT(BuildContent_, __LINE__));                                         \
  static void ORVIK_CONTENT_CONCAT(BuildContent_, __LINE__)([[maybe_unused]] ::Content::Writer & w)
