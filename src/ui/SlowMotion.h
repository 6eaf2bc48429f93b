#pragma once
#include "engine/core/Fields.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiToggle.h"

namespace Orvik::UI {

// The slow-motion switch: eases the game's pace (the menu's time scale) from its normal 1.5
// to 0.3 and back over a short stretch of real time, and pitches sounds down with it. The
// physics step stays the same length; fewer of them fall in each frame. The menu's own pace
// keepers (resume after a pause, the reset from 1) restore the menu's time scale, which is the
// slowed one while this is on. Leaving the sandbox for the title drops slow motion at once.
class SlowMotion : public Engine::Component {
  ORVIK_COMPONENT(SlowMotion)
 public:
  Engine::Ref<Engine::UiToggle> toggle;
  float slowTimeScale = 0.3f;
  float normalTimeScale = 1.5f;
  float easeSeconds = 0.35f;  // real seconds
  bool is_slow = false;

  static void DeclareFields(auto& f) {
    f("toggle", &SlowMotion::toggle)("slowTimeScale", &SlowMotion::slowTimeScale)(
        "normalTimeScale", &SlowMotion::normalTimeScale)("easeSeconds", &SlowMotion::easeSeconds)(
        "is_slow", &SlowMotion::is_slow);
  }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SetSlow(bool slow);
  // The sounds' pitch factor at a pace: slower, deeper, but never so deep that they blur.
  static float PitchFor(float timeScale, float normalTimeScale);

 private:
  void ApplyPace(float timeScale);
  Engine::Tween ease_;
  Engine::EventToken toggleToken_ = 0;
};

}  // namespace Orvik::UI
