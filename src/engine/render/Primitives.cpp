#include "engine/render/Primitives.h"

namespace Engine {

namespace {

// a, b, c, d go clockwise seen from the side `n` points to.
void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& n,
             const Color& color) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.colors.insert(m.colors.end(), {color, color, color, color});
  m.uvs.insert(m.uvs.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

void Primitives::AddBox(Mesh& m, const Vector3& mn, const Vector3& mx, const Color& col) {
  const float x0 = mn.x, y0 = mn.y, z0 = mn.z, x1 = mx.x, y1 = mx.y, z1 = mx.z;
  // -Z face seen from -Z: x right, y up.
  AddQuad(m, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1}, col);
  // +Z face seen from +Z: x points left.
  AddQuad(m, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {0, 0, 1}, col);
  // -X face seen from -X: z points left.
  AddQuad(m, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {-1, 0, 0}, col);
  // +X face seen from +X: z points right.
  AddQuad(m, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, col);
  // +Y face seen from above (looking down, z up the screen).
  AddQuad(m, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, col);
  // -Y face seen from below.
  AddQuad(m, {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {0, -1, 0}, col);
}

MeshPtr Primitives::Cube(const Color& color) {
  auto m = std::make_shared<Mesh>();
  AddBox(*m, Vector3(-0.5f), Vector3(0.5f), color);
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

MeshPtr Primitives::Plane(float size, const Color& color) {
  auto m = std::make_shared<Mesh>();
  const float h = size * 0.5f;
  AddQuad(*m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0}, color);
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

MeshPtr Primitives::Quad(const Color& color) {
  auto m = std::make_shared<Mesh>();
  AddQuad(*m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1}, color);
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

MeshPtr Primitives::Sphere(int segments, const Color& color) {
  auto m = std::make_shared<Mesh>();
  segments = std::max(segments, 4);
  const int rings = segments / 2;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = v * 3.14159265f;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float th = u * 6.2831853f;
      const Vector3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
      m->vertices.push_back(n * 0.5f);
      m->normals.push_back(n);
      m->colors.push_back(color);
      m->uvs.emplace_back(u, 1 - v);
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * stride + s, b = a + stride, c = b + 1, d = a + 1;
      // Seen from outside, a (top) -> d (east) -> c -> b is clockwise.
      m->indices.insert(m->indices.end(), {a, d, c, a, c, b});
    }
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

MeshPtr Primitives::ByName(const std::string& name) {
  if (name == "Cube") return Cube();
  if (name == "Plane") return Plane();
  if (name == "Quad") return Quad();
  if (name == "Sphere") return Sphere();
  return nullptr;
}

}  // namespace Engine
