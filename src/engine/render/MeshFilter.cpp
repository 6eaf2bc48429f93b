/*
 * Registers the mesh component and swaps in built-in meshes by name; an empty name clears only the
 * stored name and keeps the mesh.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::SetPrimitive(const std::string& name) {
  if (name.empty()) {
    primitive.clear();
    return;
  }
  MeshPtr m = Primitives::ByName(name);
  if (!m) {
    Log::Errorf("MeshFilter: unknown primitive \"{}\"", name);
    return;
  }
  primitive = name;
  mesh = std::move(m);
}

}  // namespace Engine
