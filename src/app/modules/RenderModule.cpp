// Rendering for the executable: an SDL2 window on the desktop, or EGL's surfaceless platform
// headless, both drawing through the same renderer into an offscreen frame.
#include <memory>

#include "app/AppModule.h"
#include "engine/core/Log.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace Orvik::App {

namespace {

// Either the window or the headless context is set, and the renderer draws with the graphics
// context it provides. The renderer is declared last so that it is destroyed first.
struct RenderService {
  std::unique_ptr<Engine::Window> window;
  std::unique_ptr<Engine::HeadlessContext> headless;
  std::unique_ptr<Engine::RenderSystem> renderer;
};

RenderService& Service() {
  static RenderService service;
  return service;
}

bool Start(const AppConfig& config) {
  auto& s = Service();
  int width = config.width, height = config.height;
  if (config.headless) {
    s.headless = Engine::HeadlessContext::Create();
    if (!s.headless) return false;
    Engine::Screen::Set(width, height, 160.0f);
  } else {
    s.window = Engine::Window::Create("Orvik Sandbox", width, height);
    if (!s.window) return false;
    // The window's pixel size can differ from the size asked for (0 fits the display), so the
    // renderer is made from the drawable size and not from the config.
    width = s.window->drawableWidth();
    height = s.window->drawableHeight();
  }
  s.renderer = Engine::RenderSystem::Create(width, height);
  if (s.renderer && s.headless)
    Engine::Log::Infof("Rendering headless on {} ({}x{})", s.headless->rendererName(), s.renderer->width(),
                       s.renderer->height());
  return s.renderer != nullptr;
}

void BeginFrame() {
  auto& s = Service();
  if (!s.window) return;
  s.window->PollEvents();
  // Follows the window's drawable size, so a resize is picked up before the frame is drawn.
  if (s.renderer) s.renderer->Resize(s.window->drawableWidth(), s.window->drawableHeight());
}

void EndFrame() {
  auto& s = Service();
  // Headless runs have no window to show the frame in.
  if (!s.window || !s.renderer) return;
  s.renderer->PresentToScreen(s.window->drawableWidth(), s.window->drawableHeight());
  s.window->SwapBuffers();
}

void Stop() {
  auto& s = Service();
  // The renderer goes first, while the context its resources live in still exists.
  s.renderer.reset();
  s.window.reset();
  s.headless.reset();
}

}  // namespace

ORVIK_APP_MODULE(Render) {
  AppModule m;
  m.name = "Render";
  m.order = 20;
  m.start = Start;
  m.beginFrame = BeginFrame;
  m.endFrame = EndFrame;
  // Headless there is no window, so this module does not ask to quit.
  m.wantsQuit = [] { return Service().window && Service().window->quitRequested(); };
  m.stop = Stop;
  return m;
}

}  // namespace Orvik::App
