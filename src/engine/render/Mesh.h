#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class IndexFormat { UInt16, UInt32 };

struct Bounds {
  Vector3 center{0};
  Vector3 extents{0};
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  static Bounds FromMinMax(const Vector3& mn, const Vector3& mx) {
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
  }
  void Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

// CPU-side mesh. The renderer uploads it when `version` changes, so callers that edit the
// arrays in place call MarkChanged() (the setters do it for them).
class Mesh {
 public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Color> colors;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;  // triangles; uploaded as 16-bit when indexFormat says so
  IndexFormat indexFormat = IndexFormat::UInt16;
  Bounds bounds;

  void Clear() {
    vertices.clear(); normals.clear(); colors.clear(); uvs.clear(); indices.clear();
    bounds = {};
    MarkChanged();
  }
  void RecalculateBounds() {
    if (vertices.empty()) { bounds = {}; return; }
    Vector3 mn = vertices[0], mx = vertices[0];
    for (auto& v : vertices) { mn = glm::min(mn, v); mx = glm::max(mx, v); }
    bounds = Bounds::FromMinMax(mn, mx);
  }
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      // Left-handed: clockwise seen from the front, so the front normal is (b-a) x (c-a).
      const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n; normals[b] += n; normals[c] += n;
    }
    for (auto& n : normals) n = Normalized(n);
    MarkChanged();
  }
  // 16-bit indices when they fit, else 32-bit.
  void ChooseIndexFormat() {
    indexFormat = vertices.size() <= 65535 ? IndexFormat::UInt16 : IndexFormat::UInt32;
  }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  void MarkChanged() { ++version; }
  uint64_t version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace Engine
