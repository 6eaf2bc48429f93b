#pragma once
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

namespace Orvik::UI {

// The boot screen. The boot scene also carries the services that live for the whole run; a
// run that starts in another scene (a scenario, a test) gets them from the boot scene's list
// before that scene's objects exist, so no scene carries a second copy.
class LoadingScene : public Engine::Component {
  ORVIK_COMPONENT(LoadingScene)
 public:
  Engine::Ref<Engine::UiSlider> sliderProcess;
  Engine::Ref<Engine::UiText> txtProcess;
  // The boot scene, and whether its boot is running.
  static inline std::string currentScene;
  static inline bool loadRoutine = false;
  // Real seconds since start-up when the title began to load.
  float firstTime = 0;
  // The longest wait for an opening ad once the title is loading, in real seconds.
  static constexpr float kMaxWaitSeconds = 15.0f;

  static void DeclareFields(auto& f) {
    f("sliderProcess", &LoadingScene::sliderProcess)("txtProcess", &LoadingScene::txtProcess)("firstTime",
                                                                                             &LoadingScene::firstTime);
  }

  void Start() override;
  void OnDestroy() override;
  // The bar and its "NN%" text; capped at 1.
  void SetProcess(float value);
  float process() const { return process_; }

  // Builds the boot scene's persistent services that are not there yet.
  static void CreateServices();

 private:
  Engine::Routine Boot();
  float process_ = 0;
};

}  // namespace Orvik::UI
