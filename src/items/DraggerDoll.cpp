#include "items/DraggerDoll.h"

#include "engine/core/World.h"

namespace Orvik::Action {

void DraggerDoll::CleanAll() {
  for (auto* d : lstDragger) Engine::World::Destroy(d->gameObject());
  lstDragger.clear();
}

ORVIK_REGISTER_COMPONENT(DragAction)
ORVIK_REGISTER_COMPONENT(DraggerDoll)

}  // namespace Orvik::Action
