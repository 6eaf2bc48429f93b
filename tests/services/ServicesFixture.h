#pragma once
// The ads and consent services on the real interface (EGL surfaceless GLES 3, 960 x 540): cards
// and forms are built from their templates and pressed by name as a finger would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "services/GameAds.h"
#include "services/HouseAdsProvider.h"
#include "services/HouseConsentProvider.h"
#include "services/UMP.h"
#include "support/HeadlessInterface.h"

namespace ServicesTest {

using namespace Engine;
using Orvik::Controller::GameAds;
using Orvik::Controller::HouseAdsProvider;
using Orvik::Controller::HouseCard;
using Orvik::Controller::HouseConsentProvider;
using Orvik::Controller::UMP;

class ServicesFixture : public ::testing::Test {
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
    Time::timeScale = 1.0f;  // (the clocks run on: the renderer and the interface count frames)
  }
  void TearDown() override {
    World::Get().Reset();
    TouchInput::Get().Clear();
    World::Get().Step(0.02f);
  }

  static void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  // Real seconds in one frame: the ads' pacing runs on real time, so one long frame will do.
  static void Wait(double seconds) {
    World::Get().Step(static_cast<float>(seconds));
    Frames(2);
  }
  // Game seconds in short frames, for what waits on game time.
  static void WaitGame(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) World::Get().Step(0.1f);
  }
  static bool Press(const std::string& control) {
    Frames(1);  // drawn once, so it can be found where it is
    const bool pressed = UiSystem::Get().Press(control);
    Frames(8);  // the tap lifts a few frames on, then what it started settles
    return pressed;
  }
  static bool Shown(const std::string& control) {
    Frames(1);
    UiElement* e = UiSystem::Get().FindControl(control);
    return e && e->gameObject()->activeInHierarchy();
  }
  static bool CardShown() { return Shown("ButtonHouseClose"); }
  static void Shot(const std::string& name) {
    if (const char* dir = std::getenv("ORVIK_SHOT_DIR")) {
      renderer->RequestScreenshot(std::filesystem::path(dir) / name);
      Frames(1);
    }
  }

  // The ads service as the boot scene leaves it: started, its ads loading.
  static GameAds* StartAds(std::vector<HouseCard> deck = HouseAdsProvider::DefaultDeck(), bool checkConsent = false) {
    GameObject* o = GameObject::Create("AdServices");
    if (checkConsent) o->AddComponent<UMP>();
    auto* ads = o->AddComponent<GameAds>();
    ads->_checkUMP = checkConsent;
    ads->SetProvider(std::make_unique<HouseAdsProvider>(std::move(deck)));
    Frames(3);
    GameAds::DelayLoadAd();
    Frames(2);
    return ads;
  }
};

}  // namespace ServicesTest
