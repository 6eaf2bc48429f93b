#pragma once
#include <string>

#include "engine/render/Mesh.h"

namespace Engine {

// Simple meshes for scenes, tests and previews. All front faces wind clockwise seen from
// outside (left-handed), with normals, vertex colours and uvs.
class Primitives {
 public:
  // Unit cube centred on the origin.
  static MeshPtr Cube(const Color& color = Color(1));
  // Flat square in XZ facing up, `size` metres wide.
  static MeshPtr Plane(float size = 10.0f, const Color& color = Color(1));
  // Square in XY facing -Z (towards a camera looking along +Z), 1 metre wide.
  static MeshPtr Quad(const Color& color = Color(1));
  static MeshPtr Sphere(int segments = 16, const Color& color = Color(1));
  // "Cube", "Plane", "Quad", "Sphere"; null for other names.
  static MeshPtr ByName(const std::string& name);
  // Adds one axis-aligned box (min..max) to `mesh`, 4 vertices per face.
  static void AddBox(Mesh& mesh, const Vector3& mn, const Vector3& mx, const Color& color);
};

}  // namespace Engine
