#pragma once
#include <memory>
#include <random>
#include <string>

#include "control/RateUsTimer.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

namespace Orvik::Controller {

// The scene service: loads scenes behind a loading popup with a progress bar, reloads the
// current one, keeps the game's pace and times the rate-us prompt. One for the whole run; it
// comes with the boot scene's services and survives every load.
class SceneController : public Engine::Component, public RateUsTimer {
  ORVIK_COMPONENT(SceneController)
 public:
  static SceneController* Get() { return api; }
  static inline SceneController* api = nullptr;

  Engine::Ref<Engine::GameObject> popupLoading;
  Engine::Ref<Engine::UiSlider> sliderProcess;
  Engine::Ref<Engine::UiText> txtProcess;
  // The scene this service loaded last (the boot scene until the first load through it).
  static inline std::string currentScene;
  // A load through this service is running.
  static inline bool loadRoutine = false;
  // Shown only on the title; a tap opens the rate-us popup.
  Engine::Ref<Engine::UiButton> btnRateUs;
  // The rate-us popup, found by its object's name when not set.
  Engine::Ref<Engine::GameObject> popupRateUs;
  static inline const std::string kPopupRateName = "PopupRate";
  float random_rating = 450;
  float count_time_rate_us = 0;
  bool was_rate_us = false;
  bool is_first_time = true;

  static void DeclareFields(auto& f) {
    f("popupLoading", &SceneController::popupLoading)("sliderProcess", &SceneController::sliderProcess)(
        "txtProcess", &SceneController::txtProcess)("btnRateUs", &SceneController::btnRateUs)(
        "popupRateUs", &SceneController::popupRateUs)("random_rating", &SceneController::random_rating)(
        "count_time_rate_us", &SceneController::count_time_rate_us)("was_rate_us", &SceneController::was_rate_us)(
        "is_first_time", &SceneController::is_first_time);
  }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Loads `scene` in place of the open scenes, behind the loading popup. Ignored while a load
  // runs, for an empty name and for the scene already current.
  static void LoadScene(const std::string& scene);
  // Loads the active scene again, at once.
  static void ReloadScene();
  // The loading popup's bar and its "NN%" text; the value is capped at 1.
  void SetProcessValue(float process);
  // The rate-us popup was closed without an answer: ask again after a new while.
  void ResetTimeRateUs() override;
  // Rated or declined for good: never ask again.
  void SetRateUs() override;
  void CheckShowPopupRateUs();
  void ShowPopupRateUs();
  bool IsRateUsShown() const;
  bool IsLoadingShown() const;
  // Escape or Back: the rate-us popup closes, else the sandbox's menu steps back (closing its
  // top popup or pausing), else, on the title, the game ends.
  void OnBack();

 private:
  Engine::Routine LoadRoutine(std::string scene);
  float DrawThreshold();
  std::minstd_rand rating_;
  Engine::GameObject* FindPopupRateUs();
  Engine::EventToken rateToken_ = 0;
  int loadedListener_ = 0;
};

}  // namespace Orvik::Controller
