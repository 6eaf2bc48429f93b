#include <cstdlib>
#include <iostream>

#include "app/AppModule.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/render/RenderFixture.h"

namespace RenderTest {

namespace {

const Orvik::App::AppModule* RenderModule() {
  for (auto& m : Orvik::App::AppModules())
    if (m.name == "Render") return &m;
  return nullptr;
}

// Runs in a child process: the window brings its own GL context, so the suite's EGL one goes.
int RunWindowFrame() {
  RenderFixture::renderer.reset();
  RenderFixture::context.reset();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a real SDL window without a display
  const auto* module = RenderModule();
  if (!module) return 10;
  Orvik::App::AppConfig config;
  config.headless = false;
  config.width = 160;
  config.height = 120;
  if (!module->start(config)) return 11;
  if (!Window::Current() || Screen::width() != 160 || Screen::height() != 120) return 12;
  int quits = 0;
  Window::AddEventListener([&](const SDL_Event& e) { quits += e.type == SDL_QUIT; });
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  module->beginFrame();
  if (quits != 1 || !module->wantsQuit()) return 13;

  World::Get().Reset();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->transform().SetPosition({0, 0, -3});
  cam->AddComponent<Camera>();
  GameObject* cube = GameObject::Create("Cube");
  cube->AddComponent<MeshFilter>()->mesh = Primitives::Cube(Color(1, 0, 0, 1));
  cube->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Unlit"));
  World::Get().Step(0.02f);
  module->endFrame();
  const auto px = RenderSystem::Get()->ReadFramePixels();
  const size_t centre = (60 * 160 + 80) * 4;
  if (px[centre] < 200 || px[centre + 1] > 60) return 14;
  const auto shot = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "render" / "window.png";
  std::filesystem::remove(shot);
  RenderSystem::Get()->RequestScreenshot(shot);
  module->stop();  // pending screenshots are drawn and written on the way out
  World::Get().Reset();
  return std::filesystem::exists(shot) ? 0 : 15;
}

}  // namespace

TEST(WindowModeTest, WindowFrameIsDrawnPresentedAndScreenshotted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(RunWindowFrame()), ::testing::ExitedWithCode(0), "");
}

}  // namespace RenderTest
