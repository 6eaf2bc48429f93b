#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "control/FPSDisplay.h"
#include "common/GameEffectController.h"
#include "engine/core/Templates.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;
using Orvik::Controller::GameEffectController;
using Orvik::Helper::FPSDisplay;
using Orvik::Helper::ID_Effect;

namespace {

// What the helpers put on screen, on the real renderer (EGL surfaceless) with the interface
// drawn over the frame.
class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int kW = 960, kH = 540;
  static inline std::unique_ptr<HeadlessContext> context;
  static inline std::unique_ptr<RenderSystem> renderer;

  static void SetUpTestSuite() {
    context = HeadlessContext::Create();
    ASSERT_TRUE(context) << "no EGL surfaceless GLES 3 context";
    renderer = RenderSystem::Create(kW, kH);
    ASSERT_TRUE(renderer);
  }
  static void TearDownTestSuite() {
    World::Get().Reset();
    UiSystem::Get().Shutdown();
    renderer.reset();
    context.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(renderer);
    World::Get().Reset();
    Time::Reset();
    Time::timeScale = 1.0f;
    TouchInput::Get().Install();
    TouchInput::Get().SetScreenSize(kW, kH);
    UiSystem::Get().Install();
  }
  void TearDown() override { World::Get().Reset(); }

  static void Save(const std::string& name) {
    const auto dir = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "control";
    std::filesystem::create_directories(dir);
    renderer->SaveScreenshot(dir / (name + ".png"));
  }
};

// Red pixels in the top rows, left of the readout's x and from it on.
std::pair<int, int> RedInTopRows(const std::vector<uint8_t>& pixels, int width) {
  int inBox = 0, left = 0;
  for (int row = 0; row < 24; ++row)
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(row) * width + x) * 4;  // rows from the top
      if (pixels[i] > 150 && pixels[i + 1] < 80 && pixels[i + 2] < 80) ++(x >= 200 ? inBox : left);
    }
  return {inBox, left};
}

// The stored switch is off until the player turns it on: nothing drawn, nothing logged.
TEST_F(ScreenTest, ReadoutStaysOffUntilSwitchedOn) {
  Settings::DeleteAll();
  auto* fps = GameObject::Create("FPS")->AddComponent<FPSDisplay>();
  LogCapture log;
  for (int i = 0; i < 12; ++i) World::Get().Step(0.2f);  // slow enough to be reported if on
  EXPECT_EQ(RedInTopRows(renderer->ReadFramePixels(), kW).first, 0);
  EXPECT_FALSE(log.ContainsSubstring("low FPS"));
  EXPECT_EQ(fps->deltaTime, 0.0f);
  FPSDisplay::SetShown(true);
  World::Get().Step(0.02f);
  World::Get().Step(0.02f);
  EXPECT_GT(RedInTopRows(renderer->ReadFramePixels(), kW).first, 30) << "on at once, no restart";
}

TEST_F(ScreenTest, RedReadoutAtTheTopLeftAndLowRateLogged) {
  EXPECT_EQ(FPSDisplay::FormatReadout(0.0125f), "12.5 ms (80 fps)");
  FPSDisplay::SetShown(true);
  auto* fps = GameObject::Create("FPS")->AddComponent<FPSDisplay>();
  LogCapture log;
  for (int i = 0; i < 60; ++i) World::Get().Step(0.02f);
  EXPECT_NEAR(fps->deltaTime, 0.02f, 0.001f);
  EXPECT_FALSE(log.ContainsSubstring("low FPS"));
  World::Get().Step(0.02f);
  const std::vector<uint8_t> pixels = renderer->ReadFramePixels();
  Save("fps_display");
  // Text 2 * 540 / 60 = 18 px high from x 200 at the top row; count red pixels there and elsewhere.
  const auto [inBox, left] = RedInTopRows(pixels, kW);
  EXPECT_GT(inBox, 30);
  EXPECT_EQ(left, 0);

  for (int i = 0; i < 12; ++i) World::Get().Step(0.2f);  // 5 frames per second
  EXPECT_TRUE(log.ContainsSubstring("low FPS  "));
  EXPECT_GT(log.CountLevel(LogLevel::Error), 0);
}

// Every effect in a row in front of a plain dark background, a fraction of a second in: each
// shows up in its own colour family (blood red or grey, fire orange, sparks yellow, dirt brown).
TEST_F(ScreenTest, EffectsShowInTheirColours) {
  ASSERT_NE(Templates::Instantiate("services"), nullptr);
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->transform().SetPosition(Vector3(0, 0.3f, -4));
  auto* cam = camObject->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.05f, 0.05f, 0.08f, 1);
  World::Get().Step(0.02f);
  struct Shown {
    ID_Effect id;
    bool (*looks)(int r, int g, int b);
  };
  const std::vector<Shown> row = {
      {ID_Effect::Blood_impact_large_red, [](int r, int g, int b) { return r > 90 && g < 40 && b < 40; }},
      {ID_Effect::Blood_impact_large_gray, [](int r, int g, int b) { return r > 60 && std::abs(r - g) < 20 && std::abs(g - b) < 25; }},
      {ID_Effect::Fire_burn, [](int r, int g, int b) { return r > 180 && g > 60 && b < g; }},
      {ID_Effect::Metal_impact, [](int r, int g, int b) { return r > 180 && g > 140 && b < g; }},
      {ID_Effect::Dirt_impact, [](int r, int g, int b) { return r > 40 && r > g && g > b && r - b > 15; }},
  };
  std::vector<float> xs;
  for (size_t i = 0; i < row.size(); ++i) {
    const float x = -2.0f + static_cast<float>(i);
    xs.push_back(x);
    // Pointing up, as an effect on a floor would.
    ASSERT_NE(GameEffectController::CreateVFX(row[i].id, Vector3(x, -0.3f, 0), Quaternion(1, 0, 0, 0), nullptr), nullptr);
  }
  for (int i = 0; i < 6; ++i) World::Get().Step(0.02f);
  Save("effects");
  const std::vector<uint8_t> pixels = renderer->ReadFramePixels();
  for (size_t i = 0; i < row.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(row[i].id));
    // The effect's column: at 4 m a 60 degree view is 4.62 m high, so 1 m is kH / 4.62 pixels.
    const int centre = kW / 2 + static_cast<int>(xs[i] * kH / 4.62f);
    int matching = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = centre - 60; x < centre + 60; ++x) {
        const size_t p = (static_cast<size_t>(y) * kW + x) * 4;
        matching += row[i].looks(pixels[p], pixels[p + 1], pixels[p + 2]);
      }
    EXPECT_GT(matching, 20);
  }
}

}  // namespace
