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

RagdollController* RagdollController::GetNearest(const Engine::Vector3& pos, bool aliveOnly) {
  RagdollController* best = nullptr;
  float bestDistance = 0;
  for (auto* d : ragdoll_list) {
    if (aliveOnly && d->is_dead) continue;
    const float distance = glm::distance(pos, d->transform().position());
    if (!best || distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

ORVIK_REGISTER_COMPONENT(RagdollController)

}  // namespace Orvik::Controller
