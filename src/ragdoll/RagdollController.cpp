#include "ragdoll/RagdollController.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Orvik::Controller {

void RagdollController::Awake() { ragdoll_list.push_back(this); }
void RagdollController::Start() { timeCreated = static_cast<float>(Engine::Time::unscaledTime()); }
void RagdollController::OnDestroy() { std::erase(ragdoll_list, this); }

void RagdollController::CleanAll() {
  for (auto* d : ragdoll_list) Engine::World::Destroy(d->gameObject());
  ragdoll_list.clear();
}

ORVIK_REGISTER_COMPONENT(RagdollController)

}  // namespace Orvik::Controller
