// The interface in window mode: SDL's offscreen video driver gives a real window and GL
// context without a display; the mouse plays finger 0 and presses a button drawn over the frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiSystem.h"

using namespace Engine;

namespace {

const Orvik::App::AppModule* Module(const std::string& name) {
  for (auto& m : Orvik::App::AppModules())
    if (m.name == name) return &m;
  return nullptr;
}

SDL_Event MouseButton(uint32_t type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = SDL_GetWindowID(Window::Current()->sdlWindow());
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Runs in a child process: the window brings its own GL context and SDL state.
int RunWindowClick() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const Orvik::App::AppModule *render = Module("Render"), *input = Module("Input"), *ui = Module("Ui");
  if (!render || !input || !ui) return 10;
  Orvik::App::AppConfig config;
  config.headless = false;
  config.width = 384;
  config.height = 216;  // scale 0.2
  if (!render->start(config) || !input->start(config) || !ui->start(config)) return 11;
  if (!Window::Current()) return 12;
  World::Get().Reset();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<UiCanvas>();
  auto* b = GameObject::Create("ButtonPlay", canvas)->AddComponent<UiButton>();
  b->sizeDelta = {600, 400};  // 120 x 80 pixels in the middle
  b->color = Color(0.1f, 0.9f, 0.1f, 1);
  int clicks = 0;
  b->onClick.Subscribe([&] { ++clicks; });
  auto frame = [&] {
    render->beginFrame();
    input->beginFrame();
    World::Get().Step(0.02f);
    render->endFrame();
  };
  frame();
  const auto px = RenderSystem::Get()->ReadFramePixels();
  const size_t centre = (108 * 384 + 192) * 4;
  if (px[centre + 1] < 180 || px[centre] > 80) return 13;  // the button is in the window's frame
  SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, 200, 100), up = MouseButton(SDL_MOUSEBUTTONUP, 200, 100);
  SDL_PushEvent(&down);
  frame();
  SDL_PushEvent(&up);
  frame();
  frame();
  if (clicks != 1) return 14;
  World::Get().Reset();
  ui->stop();
  input->stop();
  render->stop();
  return 0;
}

}  // namespace

TEST(UiWindowMode, MouseClicksAButtonDrawnInTheWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(RunWindowClick()), ::testing::ExitedWithCode(0), "");
}
