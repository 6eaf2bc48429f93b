/*
 * Drops bombs made from a template, either on a click or by a countdown polled from Update, both
 * through OnActiveBomb. Each drop first forgets bombs that are gone, then destroys the oldest ones
 * until the new bomb fits under max_bombs.
 */
#include "items/DroneBombAction.h"

#include "common/SandboxScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(DroneBombAction)

float DroneBombAction::DrawDelay() const { return Engine::Random::Range(time_random - 1, time_random + 1); }

// Overwrites whatever time_delay held before; a time_random of 7 gives a wait of 6 to 8 seconds.
void DroneBombAction::Start() { time_delay = DrawDelay(); }

void DroneBombAction::HandleSingleClick(float, std::function<void()>) { OnActiveBomb(); }

void DroneBombAction::RandomActiveBomb() {
  if (!random_active_bomb) return;
  if (time_count < time_delay) {
    time_count += Engine::Time::deltaTime();
    return;
  }
  time_count = 0;
  time_delay = DrawDelay();
  OnActiveBomb();
}

size_t DroneBombAction::liveBombCount() {
  std::erase_if(bombs_, [](const Engine::Ref<Engine::GameObject>& b) { return !b || b->isPendingDestroy(); });
  return bombs_.size();
}

Engine::GameObject* DroneBombAction::OnActiveBomb() {
  if (templateBombCreate.empty()) return nullptr;
  const Engine::Transform& at = posCreateBomb ? posCreateBomb->transform() : transform();
  Engine::GameObject* bomb = Engine::Templates::Instantiate(templateBombCreate, Utils::SandboxScene::Container(),
                                                            at.position(), at.rotation());
  if (!bomb) return nullptr;
  bomb->SetActive(true);
  liveBombCount();
  // At a cap of 6 with 6 alive, one goes and 5 remain before the new bomb joins. A cap of 0 or
  // less means no limit.
  while (max_bombs > 0 && bombs_.size() >= static_cast<size_t>(max_bombs)) {
    if (Engine::GameObject* old = bombs_.front().Get()) Engine::World::Destroy(old);
    bombs_.pop_front();
  }
  bombs_.emplace_back(bomb);
  return bomb;
}

}  // namespace Orvik::Action
