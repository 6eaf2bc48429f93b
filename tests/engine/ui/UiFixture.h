#pragma once
// The interface on the real renderer (EGL surfaceless GLES 3), a 960 x 540 frame (scale 0.5),
// touches scripted through the touch input as a finger would give them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/GL.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiPointerArea.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiScrollList.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"

namespace UiTest {

using namespace Engine;

struct Rgb {
  int r, g, b, a;
};

class UiFixture : public ::testing::Test {
 public:
  static constexpr int kW = 960, kH = 540;
  static std::unique_ptr<HeadlessContext> context;
  static std::unique_ptr<RenderSystem> renderer;

  static void SetUpTestSuite() {
    if (context) return;
    context = HeadlessContext::Create();
    ASSERT_TRUE(context) << "no EGL surfaceless GLES 3 context";
    renderer = RenderSystem::Create(kW, kH);
    ASSERT_TRUE(renderer);
  }

  void SetUp() override {
    ASSERT_TRUE(renderer);
    World::Get().Reset();
    Time::timeScale = 1.0f;
    TouchInput::Get().Install();
    TouchInput::Get().Clear();
    TouchInput::Get().SetScreenSize(kW, kH);
    UiSystem::Get().Install();
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<UiCanvas>();
    Frame();  // the interface knows the screen from its first frame
  }
  void TearDown() override {
    World::Get().Reset();
    TouchInput::Get().Clear();
    Frame();
  }

  void Frame(float dt = 0.02f) {
    World::Get().Step(dt);
    pixels_ = renderer->ReadFramePixels();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A tap: down one frame, up the next, then a frame for the interface to see it.
  void Tap(Vector2 p) {
    TouchInput::Get().ScriptTap(p);
    Frames(3);
  }

  template <typename T>
  T* Add(const std::string& name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent ? parent : canvas);
    T* c = o->AddComponent<T>();
    c->anchoredPosition = position;  // reference pixels from the screen centre
    c->sizeDelta = size;
    return c;
  }

  // Pixel at a screen point, bottom-left origin.
  Rgb At(Vector2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, kW - 1), y = std::clamp(static_cast<int>(p.y), 0, kH - 1);
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }
  void Save(const std::string& name) const {
    const auto dir = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "ui";
    std::filesystem::create_directories(dir);
    renderer->SaveScreenshot(dir / (name + ".png"));
  }

  GameObject* canvas = nullptr;

 protected:
  std::vector<uint8_t> pixels_;
};

}  // namespace UiTest
