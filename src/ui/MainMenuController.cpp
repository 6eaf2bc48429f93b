#include "ui/MainMenuController.h"

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Orvik::Controller {

void MainMenuController::Awake() {
  if (instance_ && instance_ != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  instance_ = this;
  Engine::World::DontDestroyOnLoad(gameObject());
}

void MainMenuController::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void MainMenuController::UpdateCurrentDoll(int current, int max) { dollCountText = fmt::format("{}/{}", current, max); }

void MainMenuController::SetTimeScale() { Engine::Time::timeScale = TimeScale; }

ORVIK_REGISTER_COMPONENT(MainMenuController)

}  // namespace Orvik::Controller
