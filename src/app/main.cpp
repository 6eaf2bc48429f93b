// The orvik executable: the game in a window, or a scenario run headless.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/AppModule.h"
#include "app/CommandLine.h"
#include "app/RecordedSession.h"
#include "app/ScenarioRunner.h"
#include "catalogue/UserModels.h"
#include "common/SceneName.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

void UsageUserModels() {
  // Where players put their own models; the data folder follows ORVIK_DATA_DIR, XDG_DATA_HOME, HOME.
  const auto folder = Orvik::Data::UserModels::Folder();
  std::fprintf(stderr,
               "\nyour own models: .vox files (MagicaVoxel) in %s\n"
               "  appear in the MY MODELS list at start and whenever the list is opened\n",
               folder.empty() ? "models/ of the data folder (none found: HOME is not set)" : folder.c_str());
}

void Usage() {
  std::fputs(
      "usage: orvik [--headless --scenario FILE --out DIR [--shots-only]] [--size WxH] [--seed N] [--duration S]\n"
      "  With no options the game opens in a window sized to fit the display, on its boot screen.\n"
      "  Escape (Back on a phone) closes the top popup or pauses; on the title it quits.\n"
      "  --headless        run without a window (needs --scenario)\n"
      "  --shots-only      headless: draw only the frames screenshots take (much quicker)\n"
      "  --scenario FILE   drive the game from a scenario file\n"
      "  --out DIR         where a scenario writes summary.json, log.txt, screenshots\n"
      "  --size WxH        screen (or window) size in pixels, 16 to 8192 a side (the renderer may allow less)\n"
      "  --seed N          random seed, 0 to 4294967295\n"
      "  --duration S      run the scenario for S game seconds (1 to 3600) instead of its own\n"
      "  --record FILE     window: play the sandbox and record the session into FILE (replay it with\n"
      "                    --scenario FILE; the RECORD button records into the data folder)\n"
      "  --video OUT.mp4   headless scenario: encode every frame and the sound into a clip\n"
      "  --fps N           the clip's frames a second (default 30)\n",
      stderr);
  UsageUserModels();
}

}  // namespace

// Exit status: 0 after help or a normal quit, 1 when the modules do not start, 2 for a bad command
// line; a scenario run returns its own.
int main(int argc, char** argv) {
  using Orvik::App::ScenarioRunner;
  const Orvik::App::CommandLine cl = Orvik::App::ParseCommandLine(argc, argv);
  if (cl.help) {
    Usage();
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "%s\n", cl.error.c_str());
    Usage();
    return 2;
  }
  const ScenarioRunner::Options& opt = cl.options;
  if (cl.haveScenario) return ScenarioRunner::Run(opt);

  // The game in a window.
  Orvik::App::AppConfig config;
  config.headless = false;
  // No size asked for: the window fits the display.
  config.width = opt.width.value_or(0);
  config.height = opt.height.value_or(0);
  if (opt.seed) config.seed = *opt.seed;
  if (!Orvik::App::StartModules(config)) return 1;
  Engine::Time::timeScale = 1.5f;
  Engine::Application::ClearQuit();
  const std::string& boot = Orvik::Utils::SceneName::Loading;
  // Starts on the loading scene if it exists, else goes straight to the menu.
  Engine::SceneManager::LoadScene(Engine::SceneManager::Exists(boot) ? boot : Orvik::Utils::SceneName::Menu);
  Engine::World& world = Engine::World::Get();
  Orvik::App::RecordedSession session(config, opt.recordFile);
  // 0 means there has been no frame yet.
  uint64_t last = 0;
  bool quit = false;
  while (!quit) {
    // A recorded session starts and stops between frames, and steps its frames evenly.
    session.BetweenFrames();
    // Before the step, so the window events polled here reach the objects in this same frame.
    for (auto& m : Orvik::App::AppModules())
      if (m.beginFrame) m.beginFrame();
    // Taken once a frame and used twice: for the time step, and as the start of the wait at the
    // end. At a target of 60 the frame is held until 16,666 microseconds after this point, so time
    // spent stepping and drawing is part of the share.
    const auto now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    // Real seconds since the last frame: 16,667 microseconds give about 0.0167. The first frame
    // has nothing to measure from and uses 1/60.
    const float dt = last == 0 ? 1.0f / 60.0f : static_cast<float>(now - last) * 1e-6f;
    last = now;
    // An active session replaces the measured time with its own step, so a slow frame does not
    // lengthen it.
    world.Step(session.active() ? session.FrameSeconds() : dt);
    for (auto& m : Orvik::App::AppModules()) {
      if (m.endFrame) m.endFrame();
      // A quit only sets the flag: the remaining modules still get their endFrame, and the loop
      // ends at its next check.
      if (m.wantsQuit && m.wantsQuit()) quit = true;
    }
    if (Engine::Application::quitRequested()) quit = true;
    // A frame-rate target (phones ask for one) holds each frame to its share of a second.
    if (session.active())
      session.Pace();
    else if (Engine::Time::targetFrameRate > 0)
      std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(now)) +
                                    std::chrono::microseconds(1000000 / Engine::Time::targetFrameRate));
    // With no modules there is no window to take a quit from, so the loop ends after one frame.
    if (Orvik::App::AppModules().empty()) {
      Engine::Log::Error("No window service is available; run with --headless --scenario FILE");
      break;
    }
  }
  // The world is emptied while the modules still run, so that whatever its objects do on the way
  // out still finds the renderer and the sound. The session is stopped before that, and the
  // modules last of all.
  session.Stop();
  world.Quit();
  world.Reset();
  Orvik::App::StopModules();
  return 0;
}
