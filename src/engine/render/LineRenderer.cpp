/*
 * Lists each line while it lives and gives its points in world space.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(LineRenderer)

LineRenderer::LineRenderer() { InstanceList<LineRenderer>::Add(this, registrySlot); }
LineRenderer::~LineRenderer() {
  InstanceList<LineRenderer>::Remove(registrySlot, [](LineRenderer* l) -> size_t& { return l->registrySlot; });
}

Vector3 LineRenderer::WorldPoint(int i) const {
  // An index out of range gives zero, which in local space means the object's own origin.
  const Vector3 p = GetPosition(i);
  return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace Engine
