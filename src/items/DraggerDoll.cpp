#include "items/DraggerDoll.h"

#include "engine/core/World.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

void DraggerDoll::CleanAll() {
  for (auto* d : lstDragger) Engine::World::Destroy(d->gameObject());
  lstDragger.clear();
}

Orvik::Controller::RagdollController* DraggerDoll::GetRagdoll() const {
  return gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
}

ORVIK_REGISTER_COMPONENT(DraggerDoll)

}  // namespace Orvik::Action
