// The orvik executable: the game in a window, or a scenario run headless.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/AppModule.h"
#include "app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

void Usage() {
  std::fputs(
      "usage: orvik [--headless --scenario FILE --out DIR [--shots-only]] [--size WxH] [--seed N]\n"
      "  --headless        run without a window (needs --scenario)\n"
      "  --shots-only      headless: draw only the frames screenshots take (much quicker)\n"
      "  --scenario FILE   drive the game from a scenario file\n"
      "  --out DIR         where a scenario writes summary.json, log.txt, screenshots\n"
      "  --size WxH        screen size in pixels\n"
      "  --seed N          random seed\n",
      stderr);
}

bool ParseSize(const std::string& s, int& w, int& h) {
  return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  using Orvik::App::ScenarioRunner;
  ScenarioRunner::Options opt;
  opt.headless = false;
  bool haveScenario = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--headless") {
      opt.headless = true;
    } else if (a == "--shots-only") {
      opt.drawEveryFrame = false;
    } else if (a == "--scenario") {
      auto v = value();
      if (!v) return Usage(), 2;
      opt.scenarioFile = *v;
      haveScenario = true;
    } else if (a == "--out") {
      auto v = value();
      if (!v) return Usage(), 2;
      opt.outDir = *v;
    } else if (a == "--size") {
      auto v = value();
      int w = 0, h = 0;
      if (!v || !ParseSize(*v, w, h)) {
        std::fputs("--size expects WxH, for example 1280x720\n", stderr);
        return 2;
      }
      opt.width = w;
      opt.height = h;
    } else if (a == "--seed") {
      auto v = value();
      char* end = nullptr;
      const unsigned long n = v ? std::strtoul(v->c_str(), &end, 10) : 0;
      if (!v || !end || *end != '\0') {
        std::fputs("--seed expects a whole number\n", stderr);
        return 2;
      }
      opt.seed = static_cast<uint32_t>(n);
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (opt.headless && !haveScenario) {
    std::fputs("--headless needs --scenario FILE\n", stderr);
    return 2;
  }
  if (haveScenario) return ScenarioRunner::Run(opt);

  // The game in a window.
  Orvik::App::AppConfig config;
  config.headless = false;
  if (opt.width) config.width = *opt.width;
  if (opt.height) config.height = *opt.height;
  if (opt.seed) config.seed = *opt.seed;
  if (!Orvik::App::StartModules(config)) return 1;
  Engine::Time::timeScale = 1.5f;
  Engine::SceneManager::LoadScene(Engine::SceneManager::Exists("BootScene") ? "BootScene" : "MenuScene");
  Engine::World& world = Engine::World::Get();
  uint64_t last = 0;
  bool quit = false;
  while (!quit) {
    for (auto& m : Orvik::App::AppModules())
      if (m.beginFrame) m.beginFrame();
    const auto now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const float dt = last == 0 ? 1.0f / 60.0f : static_cast<float>(now - last) * 1e-6f;
    last = now;
    world.Step(dt);
    for (auto& m : Orvik::App::AppModules()) {
      if (m.endFrame) m.endFrame();
      if (m.wantsQuit && m.wantsQuit()) quit = true;
    }
    if (Orvik::App::AppModules().empty()) {
      Engine::Log::Error("No window service is available; run with --headless --scenario FILE");
      break;
    }
  }
  world.Quit();
  world.Reset();
  Orvik::App::StopModules();
  return 0;
}
