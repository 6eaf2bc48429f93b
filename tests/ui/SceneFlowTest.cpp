// The game from its boot screen: the title, the sandbox behind the loading popup, home again;
// the back key; map loads; the rate-us timing. The shipped scenes on the real renderer (EGL
// surfaceless, frames undrawn unless shot), real physics and the real interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "common/SceneName.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "services/HouseConsentProvider.h"
#include "support/HeadlessInterface.h"
#include "ui/LoadingScene.h"
#include "ui/MainMenuController.h"
#include "ui/ModelIcon.h"
#include "ui/SceneController.h"

namespace {

using namespace Engine;
using Orvik::Controller::MainMenuController;
using Orvik::Controller::SceneController;
using Orvik::Utils::SceneName;

class SceneFlowTest : public ::testing::Test {
 public:
  static constexpr int kW = TestSupport::HeadlessInterface::kW, kH = TestSupport::HeadlessInterface::kH;
  static inline RenderSystem* renderer = nullptr;

  static void SetUpTestSuite() {
    renderer = TestSupport::HeadlessInterface::Renderer();
    ASSERT_TRUE(renderer) << "no EGL surfaceless GLES 3 context";
  }
  void SetUp() override {
    ASSERT_TRUE(renderer);
    TestSupport::HeadlessInterface::FreshStart();
    // A player who answered the consent question and switched the house ads off: the boot's
    // own steps are what these tests watch, not the ads' cards over them.
    Settings::SetInt(Orvik::Controller::HouseConsentProvider::kStatusKey,
                     static_cast<int>(Orvik::Controller::ConsentStatus::Obtained));
    Settings::SetInt(Orvik::Utils::KeyLocal::Ads, 0);
    Application::ClearQuit();
  }
  void TearDown() override {
    World::Get().Reset();
    TouchInput::Get().Clear();
    Application::ClearQuit();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(0.02f);
  }
  // Steps until `done` holds; false when it still does not after `maxFrames`.
  template <typename F>
  static bool FramesUntil(F done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      World::Get().Step(0.02f);
    }
    return done();
  }
  static void Press(const std::string& control) {
    ASSERT_TRUE(UiSystem::Get().Press(control)) << control;
    Frames(12);
  }
  static void Back() {
    TouchInput::Get().ScriptBack();
    Frames(2);
  }
  static bool Shown(const char* control) {
    UiElement* e = UiSystem::Get().FindControl(control);
    return e && e->gameObject()->activeInHierarchy();
  }
  static std::string Active() { return SceneManager::GetActiveScene().name(); }
  // Roots of the persistent scene with this name.
  static int Persistent(const std::string& name) {
    int n = 0;
    for (const auto& root : World::Get().persistentScene().rootObjects())
      if (root->name() == name && !root->isPendingDestroy()) ++n;
    return n;
  }
  static void Shot(const std::string& name) {
    if (const char* dir = std::getenv("ORVIK_SHOT_DIR")) {
      renderer->RequestScreenshot(std::filesystem::path(dir) / name);
      Frames(1);
    }
  }
  // The sandbox as a run that starts there has it: the boot scene's services made first.
  MainMenuController* Sandbox() {
    EXPECT_NE(SceneManager::LoadScene(SceneName::Sandbox), nullptr);
    Frames(20);
    return MainMenuController::Get();
  }
};

TEST_F(SceneFlowTest, BootShowsProgressToFullThenTitleThenPlayLoadsTheSandbox) {
  LogCapture log;
  ASSERT_NE(SceneManager::LoadScene(SceneName::Loading), nullptr);
  Frames(1);
  GameObject* boot = SceneManager::GetActiveScene().Find("Boot");
  ASSERT_NE(boot, nullptr);
  Ref<Orvik::UI::LoadingScene> loading(boot->GetComponent<Orvik::UI::LoadingScene>());
  ASSERT_TRUE(loading);
  Shot("boot.png");
  // The bar only ever moves on, and reaches the end before the boot screen goes.
  float last = 0, shown = 0;
  bool backwards = false;
  std::string text;
  ASSERT_TRUE(FramesUntil(
      [&] {
        if (loading) {
          backwards |= loading->process() < last;
          last = loading->process();
          if (auto* t = loading->txtProcess.Get()) text = t->text;
        }
        if (loading && loading->process() > 0.4f && shown == 0) {
          shown = loading->process();
          Shot("boot_progress.png");
        }
        return !World::Get().FindScene(SceneName::Loading);
      },
      60 * 40))
      << "the boot screen never left";
  EXPECT_FALSE(backwards);
  EXPECT_EQ(last, 1.0f);
  EXPECT_EQ(text, "100%");
  EXPECT_EQ(Active(), SceneName::Menu);
  // One of each service, made by the boot scene and kept.
  EXPECT_EQ(Persistent("GameServices"), 1);
  EXPECT_EQ(Persistent("SceneController"), 1);
  ASSERT_NE(SceneController::Get(), nullptr);
  EXPECT_TRUE(Shown("ButtonRateUs")) << "the title offers rating";
  Frames(5);
  Shot("title.png");

  ASSERT_TRUE(UiSystem::Get().Press("ButtonPlay"));
  EXPECT_TRUE(FramesUntil([] { return SceneController::Get()->IsLoadingShown(); }, 6)) << "the load runs behind its popup";
  Shot("loading.png");
  ASSERT_TRUE(FramesUntil([] { return Active() == SceneName::Sandbox && !SceneController::Get()->IsLoadingShown(); }, 600));
  EXPECT_EQ(SceneController::Get()->txtProcess->text, "100%");
  EXPECT_FALSE(Shown("ButtonRateUs")) << "a sandbox hides it";
  EXPECT_EQ(Persistent("GameServices"), 1) << "the sandbox brings no second copy";
  Frames(20);
  Shot("sandbox.png");
  MainMenuController* menu = MainMenuController::Get();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->gameObject()->activeInHierarchy());

  // Home: the title again with its rate-us button, the overlay hidden.
  menu->OnClickHome();
  ASSERT_TRUE(FramesUntil([] { return Active() == SceneName::Menu && !SceneController::Get()->IsLoadingShown(); }, 600));
  Frames(2);
  EXPECT_TRUE(Shown("ButtonRateUs"));
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

// The back key steps out of whatever is on top: a popup closes (the pause panel resumes the
// game), with nothing open the game pauses; on the title the game ends.
TEST_F(SceneFlowTest, BackClosesTheTopPopupElsePausesAndQuitsFromTheTitle) {
  MainMenuController* menu = Sandbox();
  ASSERT_NE(menu, nullptr);
  const float pace = menu->TimeScale;

  // A first run opens on the tutorial: it is on top.
  ASSERT_TRUE(Shown("PopupTutorial"));
  Back();
  EXPECT_FALSE(Shown("PopupTutorial"));
  EXPECT_FALSE(menu->is_pause);
  Back();
  EXPECT_TRUE(menu->is_pause) << "nothing open: pause";
  EXPECT_EQ(Time::timeScale, 0.0f);
  EXPECT_TRUE(Shown("ButtonResume"));
  Press("ButtonPauseSetting");
  ASSERT_TRUE(Shown("ToggleMusic"));
  Back();
  EXPECT_FALSE(Shown("ToggleMusic")) << "the settings on top close first";
  EXPECT_TRUE(menu->is_pause) << "the pause panel beneath stays";
  Back();
  EXPECT_FALSE(menu->is_pause) << "the pause panel on top: resume";
  EXPECT_FLOAT_EQ(Time::timeScale, pace);
  EXPECT_FALSE(Shown("ButtonResume"));

  Press("ButtonSetting");
  ASSERT_TRUE(Shown("ToggleMusic"));
  Back();
  EXPECT_FALSE(Shown("ToggleMusic"));
  EXPECT_FALSE(menu->is_pause) << "closing a popup does not pause";

  // A rate-us prompt over everything closes first and asks again later.
  SceneController* scenes = SceneController::Get();
  ASSERT_NE(scenes, nullptr);
  GameObject* rate = GameObject::Create(SceneController::kPopupRateName);
  World::DontDestroyOnLoad(rate);
  scenes->popupRateUs = rate;
  scenes->count_time_rate_us = 100;
  Back();
  EXPECT_FALSE(rate->activeSelf());
  EXPECT_LT(scenes->count_time_rate_us, 1.0f) << "counting afresh";
  EXPECT_FALSE(menu->is_pause);
  EXPECT_FALSE(Application::quitRequested());

  menu->OnClickHome();
  ASSERT_TRUE(FramesUntil([] { return Active() == SceneName::Menu && !SceneController::Get()->IsLoadingShown(); }, 600));
  Back();
  EXPECT_TRUE(Application::quitRequested()) << "back on the title ends the game";
}

// Two map choices in a row (a double tap) start one load; an id past the list starts none.
TEST_F(SceneFlowTest, ChoosingAMapTwiceQuicklyStartsOneLoad) {
  MainMenuController* menu = Sandbox();
  ASSERT_NE(menu, nullptr);
  auto data = menu->GetDataSandBox();
  ASSERT_TRUE(data && !data->lstSceneSandBox.empty());
  // A second scene to go to; the title stands in for a map when the catalogue lists only one.
  const int id = data->lstSceneSandBox.size() > 1 ? 1 : static_cast<int>(data->lstSceneSandBox.size());
  if (data->lstSceneSandBox.size() == 1) data->lstSceneSandBox.push_back(SceneName::Menu);
  const std::string target = data->lstSceneSandBox[static_cast<size_t>(id)];

  LogCapture log;
  menu->OnChooseMap(static_cast<int>(data->lstSceneSandBox.size()));
  menu->OnChooseMap(0);  // the scene already current
  Frames(2);
  EXPECT_FALSE(SceneController::Get()->IsLoadingShown()) << "nothing to load";
  menu->OnChooseMap(id);
  menu->OnChooseMap(id);
  Frames(1);
  menu->OnChooseMap(id);
  EXPECT_TRUE(SceneController::Get()->IsLoadingShown());
  ASSERT_TRUE(FramesUntil([&] { return Active() == target && !SceneController::Get()->IsLoadingShown(); }, 600));
  Frames(5);
  EXPECT_EQ(log.Count("Scene loaded: " + target), 1);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

// The prompt comes when the counted play passes the drawn threshold; closed, it draws a new
// one; rated or declined, it never comes back, after a restart neither.
TEST_F(SceneFlowTest, RateUsPromptComesAfterItsTimeAndNeverAfterAnAnswer) {
  ASSERT_NE(Sandbox(), nullptr);
  SceneController* scenes = SceneController::Get();
  ASSERT_NE(scenes, nullptr);
  // Thresholds are 420 to 600 s of real play, counted in game time at 1.5.
  EXPECT_GE(scenes->random_rating, 420.0f * 1.5f);
  EXPECT_LE(scenes->random_rating, 600.0f * 1.5f);
  GameObject* rate = GameObject::Create(SceneController::kPopupRateName);
  World::DontDestroyOnLoad(rate);
  rate->SetActive(false);
  scenes->popupRateUs = rate;

  scenes->count_time_rate_us = scenes->random_rating - 0.5f;
  Frames(5);
  EXPECT_FALSE(rate->activeSelf()) << "not yet";
  Frames(30);
  EXPECT_TRUE(rate->activeSelf());
  // Closed without an answer: counting again from 0 towards a new threshold.
  rate->SetActive(false);
  scenes->ResetTimeRateUs();
  EXPECT_EQ(scenes->count_time_rate_us, 0.0f);
  EXPECT_GE(scenes->random_rating, 630.0f);
  EXPECT_LE(scenes->random_rating, 900.0f);
  Frames(10);
  EXPECT_GT(scenes->count_time_rate_us, 0.0f);
  EXPECT_FALSE(rate->activeSelf());

  // Declined for good, as the prompt stores it; the next run reads it.
  Orvik::Utils::GameUtils::SaveLocal(Orvik::Utils::KeyLocal::Low_rating, 1);
  scenes->SetRateUs();
  scenes->count_time_rate_us = scenes->random_rating + 1;
  Frames(5);
  EXPECT_FALSE(rate->activeSelf());
  World::Get().Reset();
  Settings::Reload();
  ASSERT_NE(Sandbox(), nullptr);
  scenes = SceneController::Get();
  ASSERT_NE(scenes, nullptr);
  EXPECT_TRUE(scenes->was_rate_us);
  rate = GameObject::Create(SceneController::kPopupRateName);
  rate->SetActive(false);
  scenes->popupRateUs = rate;
  scenes->count_time_rate_us = scenes->random_rating + 1;
  Frames(5);
  EXPECT_FALSE(rate->activeSelf());
}

}  // namespace
