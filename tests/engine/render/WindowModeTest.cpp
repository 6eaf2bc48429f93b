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
  // The player drags the window larger: the next frame is drawn at the new size, still whole.
  SDL_SetWindowSize(Window::Current()->sdlWindow(), 320, 200);
  module->beginFrame();
  if (Screen::width() != 320 || Screen::height() != 200 || RenderSystem::Get()->width() != 320) return 16;
  World::Get().Step(0.02f);
  module->endFrame();
  const auto big = RenderSystem::Get()->ReadFramePixels();
  if (big.size() != 320u * 200u * 4u) return 17;
  const size_t bigCentre = (100 * 320 + 160) * 4;
  if (big[bigCentre] < 200 || big[bigCentre + 1] > 60) return 18;
  const auto shot = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "render" / "window.png";
  std::filesystem::remove(shot);
  RenderSystem::Get()->RequestScreenshot(shot);
  module->stop();  // pending screenshots are drawn and written on the way out
  World::Get().Reset();
  return std::filesystem::exists(shot) ? 0 : 15;
}

}  // namespace

// The window the game opens without a size asked for: 16:9, within 80 % of the display's
// usable area on either side, whatever the display's shape.
TEST(WindowModeTest, WindowFitsTheDisplay) {
  struct Case {
    int displayW, displayH, w, h;
  } cases[] = {
      {1920, 1080, 1536, 864},  // a desktop monitor
      {1366, 768, 1092, 614},   // a small laptop
      {2560, 1600, 2048, 1152}, // 16:10, wider than it is tall but taller than 16:9
      {1080, 1920, 864, 486},   // a portrait display: width decides
      {3840, 1080, 1536, 864},  // an ultra-wide: height decides
      {300, 200, 300, 180},     // tinier than the minimum: never beyond the display
      {0, 0, 1280, 720},        // a display that reports nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.displayW << "x" << c.displayH);
    const Window::Size s = Window::FitToDisplay(c.displayW, c.displayH);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
  }
}

TEST(WindowModeTest, WindowFrameIsDrawnPresentedAndScreenshotted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(RunWindowFrame()), ::testing::ExitedWithCode(0), "");
}

}  // namespace RenderTest
