/*
 * Keeps a registry of effect volumes, joined on construction and left on destruction, and picks
 * the first usable one. Volumes pending destruction are passed over even if still enabled.
 */
#include "engine/render/PostEffectsVolume.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(PostEffectsVolume)

PostEffectsVolume::PostEffectsVolume() { InstanceList<PostEffectsVolume>::Add(this, registrySlot); }
PostEffectsVolume::~PostEffectsVolume() {
  InstanceList<PostEffectsVolume>::Remove(registrySlot,
                                          [](PostEffectsVolume* v) -> size_t& { return v->registrySlot; });
}

PostEffectsVolume* PostEffectsVolume::active() {
  for (PostEffectsVolume* v : InstanceList<PostEffectsVolume>::All())
    if (v->isActiveAndEnabled() && !v->isPendingDestroy()) return v;
  return nullptr;
}

}  // namespace Engine
