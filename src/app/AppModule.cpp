/*
 * Keeps one process-wide list of modules sorted by order, starts them front to back and stops them
 * back to front. startedCount links the two: when a start fails, only the modules before it are
 * stopped, not the failing one.
 */
#include "app/AppModule.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace Orvik::App {

std::vector<AppModule>& AppModules() {
  // Built on first call, so modules registering during static initialisation find it ready.
  static std::vector<AppModule> modules;
  return modules;
}

bool RegisterAppModule(AppModule module) {
  auto& list = AppModules();
  list.push_back(std::move(module));
  std::stable_sort(list.begin(), list.end(), [](const AppModule& a, const AppModule& b) { return a.order < b.order; });
  return true;
}

namespace {
size_t startedCount = 0;
}

bool StartModules(const AppConfig& config) {
  auto& list = AppModules();
  startedCount = 0;
  for (auto& m : list) {
    if (m.start && !m.start(config)) {
      Engine::Log::Errorf("Could not start {}", m.name);
      StopModules();
      return false;
    }
    ++startedCount;
  }
  return true;
}

void StopModules() {
  auto& list = AppModules();
  for (size_t i = std::min(startedCount, list.size()); i-- > 0;)
    if (list[i].stop) list[i].stop();
  startedCount = 0;
}

}  // namespace Orvik::App
