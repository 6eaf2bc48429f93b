#pragma once
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Holds the mesh its object's MeshRenderer draws. Meshes are shared pointers so one model can
// feed a renderer and a collider; editing it and calling MarkChanged() re-uploads it.
class MeshFilter : public Component {
  ORVIK_COMPONENT(MeshFilter)

 public:
  MeshPtr mesh;
  // A built-in mesh by name ("Cube", "Plane", "Quad", "Sphere"), for scenes and templates.
  std::string primitive;

  static void DeclareFields(auto& f) {
    f.template Property<std::string>(
        "primitive", [](const MeshFilter& m) { return m.primitive; },
        [](MeshFilter& m, const std::string& name) { m.SetPrimitive(name); });
  }
  // Unknown names log an error and leave the mesh as it was.
  void SetPrimitive(const std::string& name);
};

}  // namespace Engine
