#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The sandbox's menu overlay. It survives scene loads; the game controller reaches it through
// Get() to show the doll count and the action bar. Its panels and buttons build on this.
class MainMenuController : public Engine::Component {
  ORVIK_COMPONENT(MainMenuController)
 public:
  static MainMenuController* Get() { return instance_; }
  float TimeScale = 1.5f;
  std::string dollCountText;

  void Awake() override;
  void OnDestroy() override;

  void UpdateCurrentDoll(int current, int max);
  void ShowPopupBarAction() {}
  void ResetSlideMoveCam() {}
  void ShowNativeBannerAd(bool) {}
  void SetTimeScale();

  static void DeclareFields(auto& f) { f("TimeScale", &MainMenuController::TimeScale); }

 private:
  static inline MainMenuController* instance_ = nullptr;
};

}  // namespace Orvik::Controller
