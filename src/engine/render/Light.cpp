/*
 * Lists each light while it lives and picks the scene's main one from that list.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(Light)

Light::Light() { InstanceList<Light>::Add(this, registrySlot); }
Light::~Light() {
  InstanceList<Light>::Remove(registrySlot, [](Light* l) -> size_t& { return l->registrySlot; });
}

Light* Light::main() {
  // List order decides, and removing a light moves the last one into its slot, so this need not be
  // the oldest.
  for (Light* l : allInstances())
    if (l->isActiveAndEnabled() && !l->isPendingDestroy()) return l;
  return nullptr;
}

Vector3 Light::direction() const { return Normalized(transform().forward()); }

}  // namespace Engine
