/*
 * Renders the frame-time readout off screen and checks its text, its place and colour in the
 * pixels, and the error it logs when frames get slow. The context and renderer are shared by the
 * suite, while the world, clock, touch input and interface are set up again for each test.
 * Stepping the world drives the measurement and the drawing, after which the frame is read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "control/FPSDisplay.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;
using Orvik::Helper::FPSDisplay;

namespace {

// The readout on the real renderer (EGL surfaceless) with the interface drawn over the frame.
class FPSDisplayTest : public ::testing::Test {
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
  // Goes from user to owner: the world and interface go first, then the renderer, and the GL
  // context last, since GL objects can be released only while it exists.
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
};

TEST_F(FPSDisplayTest, RedReadoutAtTheTopLeftAndLowRateLogged) {
  // 0.0125 s is 12.5 ms, and 1 / 0.0125 gives 80 frames per second.
  EXPECT_EQ(FPSDisplay::FormatReadout(0.0125f), "12.5 ms (80 fps)");
  auto* fps = GameObject::Create("FPS")->AddComponent<FPSDisplay>();
  LogCapture log;
  for (int i = 0; i < 60; ++i) World::Get().Step(0.02f);
  EXPECT_NEAR(fps->deltaTime, 0.02f, 0.001f);
  EXPECT_FALSE(log.ContainsSubstring("low FPS"));
  World::Get().Step(0.02f);
  const std::vector<uint8_t> pixels = renderer->ReadFramePixels();
  const auto dir = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "control";
  std::filesystem::create_directories(dir);
  renderer->SaveScreenshot(dir / "fps_display.png");
  // Text 2 * 540 / 60 = 18 px high from x 200 at the top row; count red pixels there and elsewhere.
  int inBox = 0, left = 0;
  // Scans the top 24 rows, enough for the 18 px text, and counts red pixels left of x 200
  // separately, where there must be none.
  for (int row = 0; row < 24; ++row)
    for (int x = 0; x < kW; ++x) {
      const size_t i = (static_cast<size_t>(row) * kW + x) * 4;  // rows from the top
      const bool red = pixels[i] > 150 && pixels[i + 1] < 80 && pixels[i + 2] < 80;
      if (!red) continue;
      if (x >= 200) ++inBox;
      else ++left;
    }
  EXPECT_GT(inBox, 30);
  EXPECT_EQ(left, 0);

  for (int i = 0; i < 12; ++i) World::Get().Step(0.2f);  // 5 frames per second
  EXPECT_TRUE(log.ContainsSubstring("low FPS  "));
  EXPECT_GT(log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
