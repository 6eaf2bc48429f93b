// The overlay's popups as a player meets them: the tutorial on the first run only, the map
// choice loading a map, the rate-us answers and the settings switches, all kept in the stored
// settings across a restart.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ListPanelFixture.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "control/RateUsTimer.h"
#include "engine/ui/SystemBrowser.h"
#include "engine/ui/UiImage.h"
#include "ui/PopupChooseMap.h"
#include "ui/PopupRate.h"
#include "ui/PopupSetting.h"
#include "ui/PopupTutorial.h"

namespace ListPanelsTest {
namespace {

using Orvik::UI::PopupChooseMap;
using Orvik::UI::PopupRate;
using Orvik::UI::PopupSetting;
using Orvik::UI::PopupTutorial;
using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

// Stands in for the scene service that times the prompt (it lives with the scene flow).
struct TimerProbe : Orvik::Controller::RateUsTimer {
  TimerProbe() { Register(this); }
  ~TimerProbe() override { Unregister(this); }
  void SetRateUs() override { ++rated; }
  void ResetTimeRateUs() override { ++reset; }
  int rated = 0, reset = 0;
};

class PopupsTest : public ListPanelFixture {
 public:
  void SetUp() override {
    ListPanelFixture::SetUp();
    // No browser may start from a test: the address handed over is kept instead.
    Engine::SystemBrowser::SetOpener([this](const std::string& url) {
      opened = url;
      return true;
    });
  }
  void TearDown() override {
    Engine::SystemBrowser::SetOpener(nullptr);
    ListPanelFixture::TearDown();
  }
  template <typename T>
  T* Popup(const std::string& name) const {
    GameObject* o = menu ? menu->gameObject()->Find("Canvas/" + name) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
  }
  static bool Shown(const std::string& control) {
    UiElement* e = UiSystem::Get().FindControl(control);
    return e && e->gameObject()->activeInHierarchy();
  }
  // A new run: what is in memory goes, the store is read again and the scene starts afresh.
  void Restart(const std::string& scene = "SandboxScene") {
    World::Get().Reset();
    Settings::Reload();
    ASSERT_NE(SceneManager::LoadScene(scene), nullptr);
    Frames(20);
    menu = MainMenuController::Get();
    ASSERT_NE(menu, nullptr);
  }
  static void Shot(const std::string& name) {
    if (const char* dir = std::getenv("ORVIK_SHOT_DIR")) {
      renderer->RequestScreenshot(std::filesystem::path(dir) / name);
      Frames(1);
    }
  }
  std::optional<std::string> opened;
};

TEST_F(PopupsTest, TutorialShowsOnTheFirstRunOnlyAndItsPagesGoRound) {
  Settings::DeleteAll();
  Restart();
  auto* tut = Popup<PopupTutorial>("PopupTutorial");
  ASSERT_NE(tut, nullptr);
  ASSERT_GE(tut->lstTutorials.size(), 3u);
  EXPECT_TRUE(tut->IsShown()) << "the first run opens on the tips";
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::First_Tut), 1);
  Shot("tutorial.png");
  const int pages = static_cast<int>(tut->lstTutorials.size());
  const auto page = [&] {
    int shown = -1;
    for (int i = 0; i < pages; ++i)
      if (tut->lstTutorials[size_t(i)]->activeSelf()) {
        EXPECT_EQ(shown, -1) << "one page at a time";
        shown = i;
      }
    for (int i = 0; i < pages; ++i) EXPECT_EQ(tut->tooglesShow[size_t(i)]->isOn(), i == shown) << "dot " << i;
    return shown;
  };
  EXPECT_EQ(page(), 0);
  // Back from the first page shows the second, as the counter's remainder keeps its sign;
  // forward all the way round comes back to the first page.
  Press("ButtonTutPrev");
  EXPECT_EQ(page(), 1);
  Press("ButtonTutNext");
  EXPECT_EQ(page(), 0);
  for (int i = 1; i <= pages; ++i) {
    Press("ButtonTutNext");
    EXPECT_EQ(page(), i % pages);
    if (i == 2) Shot("tutorial_page3.png");
  }
  Press("ButtonTutClose");
  EXPECT_FALSE(tut->IsShown());
  // Next run: the store says seen, the tips stay closed.
  Restart();
  tut = Popup<PopupTutorial>("PopupTutorial");
  ASSERT_NE(tut, nullptr);
  EXPECT_FALSE(tut->IsShown());
  EXPECT_FALSE(Shown("ButtonTutNext"));
  // ...and open again on request.
  tut->OnShowPopup();
  Frames(2);
  EXPECT_TRUE(Shown("ButtonTutNext"));
}

TEST_F(PopupsTest, AMapCardLoadsItsMapAndThePopupCloses) {
  auto* maps = Popup<PopupChooseMap>("PopupChooseMap");
  ASSERT_NE(maps, nullptr);
  const auto data = menu->GetDataSandBox();
  ASSERT_TRUE(data);
  ASSERT_GE(data->lstSceneSandBox.size(), 3u) << "the sandbox and two maps";
  maps->OnShowPopup();
  Frames(3);
  for (const std::string& scene : data->lstSceneSandBox) {
    UiElement* card = UiSystem::Get().FindControl("Map_" + scene);
    ASSERT_NE(card, nullptr) << scene;
    auto* picture = card->gameObject()->GetComponentInChildren<UiImage>();
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->sprite.Get(), nullptr) << scene << " shows its picture";
  }
  Shot("map_popup.png");
  for (size_t id = 1; id < data->lstSceneSandBox.size(); ++id) {
    const std::string scene = data->lstSceneSandBox[id];
    SCOPED_TRACE(scene);
    maps->OnShowPopup();
    Frames(3);
    Press("Map_" + scene);
    for (int i = 0; i < 200 && SceneManager::GetActiveScene().name() != scene; ++i) Frames(1);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), scene);
    Frames(20);
    EXPECT_FALSE(maps->IsShown());
    EXPECT_EQ(MainMenuController::Get(), menu) << "the overlay comes along";
    gc = GameController::Get();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(DollsInScene(), 1) << "the map's own doll";
    EXPECT_EQ(menu->dollCountText, "1/3");
    Shot(scene + ".png");
  }
  // A card number past the list, and the map already open, leave the scene as it is.
  const Ref<GameController> here(GameController::Get());
  for (const size_t id : {data->lstSceneSandBox.size(), data->lstSceneSandBox.size() - 1}) {
    menu->OnChooseMap(static_cast<int>(id));
    Frames(30);
    EXPECT_TRUE(here && GameController::Get() == here.Get()) << "card " << id << " reloaded the scene";
  }
}

// Each answer to the prompt, then a restart: rated or declined is kept for good; "later" keeps
// nothing and only restarts the timer.
TEST_F(PopupsTest, RateAnswersAreKeptAcrossARestart) {
  struct Case {
    const char* what;
    int stars;                // picked before answering, 0 for none
    const char* button;
    const char* storedUrl;    // a store address set in the stored settings, or none
    bool toStore;             // the store page opens
    bool kept;                // "low_rating" is stored
  } cases[] = {
      {"five stars go to the store page", 5, "ButtonRate", nullptr, true, true},
      {"a stored address wins over the built-in one", 4, "ButtonRate", "https://example.org/orvik", true, true},
      {"two stars are a low rating", 2, "ButtonRate", nullptr, false, true},
      {"no thanks", 0, "ButtonRateNever", nullptr, false, true},
      {"later", 0, "ButtonRateLater", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings::DeleteAll();
    Settings::SetInt(KeyLocal::First_Tut, 1);
    if (c.storedUrl) Settings::SetString(PopupRate::KeyStoreUrl, c.storedUrl);
    opened.reset();
    TimerProbe timer;
    GameObject* o = Templates::Instantiate("popup_rate", menu->gameObject()->Find("Canvas"));
    ASSERT_NE(o, nullptr);
    auto* rate = o->GetComponent<PopupRate>();
    ASSERT_NE(rate, nullptr);
    rate->OnShowPopup();
    Frames(3);
    if (c.stars) Press("Star" + std::to_string(c.stars));
    if (c.stars == 5) Shot("rate.png");
    if (c.stars) {
      EXPECT_EQ(rate->stars, c.stars);
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rate->imgStars[size_t(i)]->color.r == 1.0f, i < c.stars) << "star " << i + 1 << " lit";
    }
    Press(c.button);
    EXPECT_FALSE(rate->IsShown());
    EXPECT_EQ(opened.has_value(), c.toStore);
    if (c.toStore) {
      EXPECT_EQ(*opened, c.storedUrl ? std::string(c.storedUrl) : rate->storeUrl);
    }
    EXPECT_EQ(timer.rated, c.kept ? 1 : 0);
    EXPECT_EQ(timer.reset, c.kept ? 0 : 1);
    Settings::Reload();
    EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Low_rating), c.kept ? 1 : GameUtils::AbsentInt);
    World::Destroy(o);
    Frames(1);
  }
}

// The frame counter starts off and ads start on; each switch is stored at once, told to its
// listeners and shown as stored by the next run's popup.
TEST_F(PopupsTest, FrameCounterAndAdsSwitchesHoldAcrossARestart) {
  std::optional<bool> fps, ads;
  const auto fpsToken = PopupSetting::onFpsSwitched.Subscribe([&](bool v) { fps = v; });
  const auto adsToken = PopupSetting::onAdsSwitched.Subscribe([&](bool v) { ads = v; });
  const auto toggle = [](const char* name) { return dynamic_cast<UiToggle*>(UiSystem::Get().FindControl(name)); };
  Press("ButtonSetting");
  ASSERT_TRUE(toggle("ToggleFps") && toggle("ToggleAds"));
  EXPECT_FALSE(toggle("ToggleFps")->isOn());
  EXPECT_TRUE(toggle("ToggleAds")->isOn()) << "an absent ads key counts as on";
  Shot("settings.png");
  Press("ToggleFps");
  Press("ToggleAds");
  EXPECT_EQ(fps, std::optional<bool>(true));
  EXPECT_EQ(ads, std::optional<bool>(false));
  PopupSetting::onFpsSwitched.Unsubscribe(fpsToken);
  PopupSetting::onAdsSwitched.Unsubscribe(adsToken);
  Restart();
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Fps), 1);
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Ads), 0);
  Press("ButtonSetting");
  ASSERT_TRUE(toggle("ToggleFps") && toggle("ToggleAds"));
  EXPECT_TRUE(toggle("ToggleFps")->isOn());
  EXPECT_FALSE(toggle("ToggleAds")->isOn());
}

}  // namespace
}  // namespace ListPanelsTest
