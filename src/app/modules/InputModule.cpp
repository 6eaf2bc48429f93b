// Touch input for the executable: SDL's finger and mouse events from the window (the mouse
// plays the fingers on the desktop), scripted touches in headless runs.
#include "app/AppModule.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace Orvik::App {

namespace {

int listener = 0;

bool Start(const AppConfig& config) {
  auto& input = Engine::TouchInput::Get();
  input.Install();
  input.Clear();
  input.SetScreenSize(config.width, config.height);
  if (Engine::Window::Current()) {
    // Every finger counts, and SDL's own mouse copies of fingers are ignored by the input.
    listener = Engine::Window::AddEventListener([](const SDL_Event& e) { Engine::TouchInput::Get().HandleSdlEvent(e); });
  }
  return true;
}

void BeginFrame() {
  if (Engine::Screen::width() > 0 && Engine::Screen::height() > 0)
    Engine::TouchInput::Get().SetScreenSize(Engine::Screen::width(), Engine::Screen::height());
}

void Stop() {
  if (listener) Engine::Window::RemoveEventListener(listener);
  listener = 0;
  Engine::TouchInput::Get().Clear();
}

}  // namespace

ORVIK_APP_MODULE(Input) {
  AppModule m;
  m.name = "Input";
  m.order = 30;  // after the window exists
  m.start = Start;
  m.beginFrame = BeginFrame;
  m.stop = Stop;
  return m;
}

}  // namespace Orvik::App
