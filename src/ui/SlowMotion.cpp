/*
 * Moves the game between its normal and slow pace and keeps the audio pitch in step. The toggle's
 * event ends in SetSlow, which eases from the pace in force to the target. Each tween step goes
 * through ApplyPace, so the time scale and the pitch are written together.
 */
#include "ui/SlowMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "ui/MainMenuController.h"

namespace Orvik::UI {

using Orvik::Controller::MainMenuController;

void SlowMotion::Start() {
  if (Engine::UiToggle* t = toggle.Get()) {
    // The switch takes on is_slow silently and before the subscription, so setting it up starts no
    // ease.
    t->SetIsOnWithoutNotify(is_slow);
    toggleToken_ = t->onValueChanged.Subscribe([this](bool on) { SetSlow(on); });
  }
}

void SlowMotion::OnDestroy() {
  if (Engine::UiToggle* t = toggle.Get()) t->onValueChanged.Unsubscribe(toggleToken_);
}

void SlowMotion::OnDisable() {
  ease_.Kill();
  if (!is_slow) return;
  is_slow = false;
  if (Engine::UiToggle* t = toggle.Get()) t->SetIsOnWithoutNotify(false);
  ApplyPace(normalTimeScale);
}

float SlowMotion::PitchFor(float timeScale, float normal) {
  if (!(normal > 0) || !std::isfinite(timeScale)) return 1.0f;
  // The square root softens the drop: 0.3 against 1.5 is a ratio of 0.2, whose root is about 0.45,
  // just above the 0.4 floor.
  return std::clamp(std::sqrt(std::max(timeScale, 0.0f) / normal), 0.4f, 1.0f);
}

void SlowMotion::ApplyPace(float timeScale) {
  if (MainMenuController* menu = MainMenuController::Get()) {
    menu->TimeScale = timeScale;
    // A paused game stays paused; resuming picks up the pace reached.
    if (!menu->is_pause) Engine::Time::timeScale = timeScale;
  } else {
    Engine::Time::timeScale = timeScale;
  }
  Engine::AudioSystem::Get().SetPitchScale(PitchFor(timeScale, normalTimeScale));
}

void SlowMotion::SetSlow(bool slow) {
  is_slow = slow;
  if (Engine::UiToggle* t = toggle.Get()) t->SetIsOnWithoutNotify(slow);
  const float target = slow ? slowTimeScale : normalTimeScale;
  MainMenuController* menu = MainMenuController::Get();
  // Starting from the pace in force lets a switch flipped mid-ease turn round without a jump. The
  // menu's value comes first because ApplyPace leaves the engine's scale alone during a pause.
  const float from = menu ? menu->TimeScale : Engine::Time::timeScale;
  ease_.Kill();
  if (easeSeconds <= 0 || from == target) {
    ApplyPace(target);
    return;
  }
  // Real time: the ease must not slow itself down, nor stall while the game is paused.
  ease_ = Engine::Tween::Float(from, target, easeSeconds, [this](float v) { ApplyPace(v); })
              .SetEase(Engine::Ease::InOutSine)
              .SetUpdate(true)
              .SetLink(this)
              .OnComplete([this, target] { ApplyPace(target); });
}

ORVIK_REGISTER_COMPONENT(SlowMotion)

}  // namespace Orvik::UI
