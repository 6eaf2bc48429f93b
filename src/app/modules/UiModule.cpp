// The interface for the executable: Dear ImGui over the renderer's frame, in the window or
// headless; touches and scenario `ui` steps drive it.
#include "app/AppModule.h"
#include "engine/ui/UiSystem.h"

namespace Orvik::App {

ORVIK_APP_MODULE(Ui) {
  AppModule m;
  m.name = "Ui";
  m.order = 40;  // after the renderer and the input
  m.start = [](const AppConfig&) {
    Engine::UiSystem::Get().Install();
    return true;
  };
  m.stop = [] { Engine::UiSystem::Get().Shutdown(); };
  return m;
}

}  // namespace Orvik::App
