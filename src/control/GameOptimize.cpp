/*
 * Picks a quality level when the first instance wakes and keeps that instance across scene loads.
 * On Android the memory size decides between three levels; elsewhere the highest is applied
 * directly. Other code reads the result through Get and IsLowQuality, and must allow for a null
 * instance before Awake.
 */
#include "control/GameOptimize.h"

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"

namespace Orvik::Helper {

GameOptimize* GameOptimize::Get() { return api.Get(); }

// The weaker figure decides: 12000 MB of system memory with 3000 MB of graphics memory gives
// Balance. An unreadable size arrives as 0 and gives Low.
GameOptimize::Choice GameOptimize::ChooseForMemory(int systemMemoryMb, int graphicsMemoryMb) {
  if (systemMemoryMb < 6000 || graphicsMemoryMb < 2000) return {QualityDevice::Low, 0, "low quality"};
  if (systemMemoryMb < 8000 || graphicsMemoryMb < 4000) return {QualityDevice::Balance, 1, "balance quality"};
  return {QualityDevice::High, 2, "high quality"};
}

void GameOptimize::Awake() {
  if (GameOptimize* other = api.Get(); other && other != this) {
    // A second instance removes its object before it can replace the first or apply anything.
    Engine::World::Destroy(gameObject());
    return;
  }
  api = this;
  Engine::World::DontDestroyOnLoad(gameObject());
#if defined(__ANDROID__)
  ApplyMobile();
#else
  ApplyDesktop();
#endif
}

void GameOptimize::OnDestroy() {
  // A duplicate going away must not clear the surviving instance.
  if (api.Get() == this) api.Reset();
}

void GameOptimize::ApplyMobile() { ApplyMobile(SystemMemoryMb(), MobileGraphicsMemoryMb()); }

void GameOptimize::ApplyMobile(int systemMemoryMb, int graphicsMemoryMb) {
  Engine::Time::maximumDeltaTime = 0.045f;
  Engine::Time::targetFrameRate = kMobileTargetFrameRate;
  Engine::Log::Info("Total RAM: " + std::to_string(systemMemoryMb) + " MB");
  Engine::Log::Info("Total Graphic Memory: " + std::to_string(graphicsMemoryMb) + " MB");
  const Choice c = ChooseForMemory(systemMemoryMb, graphicsMemoryMb);
  Engine::Log::Info(c.message);
  Apply(c.quality, c.qualityLevel);
}

void GameOptimize::ApplyDesktop() {
  if (const int ram = SystemMemoryMb(); ram > 0) Engine::Log::Info("Total RAM: " + std::to_string(ram) + " MB");
  Apply(QualityDevice::High, 2);
}

void GameOptimize::Apply(QualityDevice quality, int level) {
  qualityDevice = quality;
  Engine::QualitySettings::SetQualityLevel(level);
}

int GameOptimize::SystemMemoryMb() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    long long kb = 0;
    // The figure is in kB: 8388608 gives 8192 MB.
    if (fields >> kb) return static_cast<int>(kb / 1024);
  }
  return 0;
}

ORVIK_REGISTER_COMPONENT(GameOptimize)

}  // namespace Orvik::Helper
