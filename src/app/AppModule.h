#pragma once
// Platform services the executable starts (physics, rendering, audio, input, ...). Each service
// registers one module from its own file under src/app/modules/, so the app never lists them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Orvik::App {

struct AppConfig {
  bool headless = true;
  int width = 1920;
  int height = 1080;
  uint32_t seed = 0;
  std::string outDir;  // headless outputs (screenshots, dumps)
  // Headless: the game's sound mixed in step with the frames and written here (a clip's track).
  std::filesystem::path audioCaptureFile;
};

struct AppModule {
  std::string name;
  int order = 0;                                  // lower starts first, stops last
  std::function<bool(const AppConfig&)> start;    // false: the app cannot run (message logged)
  std::function<void()> beginFrame;               // before World::Step (poll window events)
  std::function<void()> endFrame;                 // after World::Step (present)
  std::function<bool()> wantsQuit;                // window closed
  std::function<void()> stop;
};

// Returns true so it can initialise a static: ORVIK_APP_MODULE(Physics) { return AppModule{...}; }
bool RegisterAppModule(AppModule module);
std::vector<AppModule>& AppModules();  // sorted by order

bool StartModules(const AppConfig& config);
void StopModules();

}  // namespace Orvik::App

#define ORVIK_APP_MODULE_CONCAT2(a, b) a##b
#define ORVIK_APP_MODULE_CONCAT(a, b) ORVIK_APP_MODULE_CONCAT2(a, b)
// Defines a function returning the module and registers it at start-up.
#define ORVIK_APP_MODULE(Name)                                                       \
  static ::Orvik::App::AppModule ORVIK_APP_MODULE_CONCAT(MakeModule_, Name)();       \
  [[maybe_unused]] static const bool ORVIK_APP_MODULE_CONCAT(registered_module_, Name) = \
      ::Orvik::App::RegisterAppModule(ORVIK_APP_MODULE_CONCAT(MakeModule_, Name)()); \
  static ::Orvik::App::AppModule ORVIK_APP_MODULE_CONCAT(MakeModule_, Name)()
