#include "app/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/RenderSystem.h"

namespace Orvik::App {

using nlohmann::json;
using Engine::Log;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

struct Stats {
  double mean = 0, p50 = 0, p95 = 0, max = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(v.size());
  auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))]; };
  s.p50 = pct(0.50);
  s.p95 = pct(0.95);
  s.max = v.back();
  return s;
}

json StatsJson(const Stats& s) { return json{{"mean", s.mean}, {"p50", s.p50}, {"p95", s.p95}, {"max", s.max}}; }

}  // namespace

std::optional<std::string> ScenarioRunner::CheckOutputName(const json& value) {
  if (!value.is_string() || value.get<std::string>().empty()) return "expects a file name";
  const std::string name = value.get<std::string>();
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
    return "file name \"" + name + "\" must not contain folders";
  return std::nullopt;
}

std::optional<std::string> ScenarioRunner::Load(const json& s) {
  if (!s.is_object()) return "a scenario must be a JSON object";
  for (auto& [key, value] : s.items()) {
    static const char* known[] = {"scene", "size", "seed", "duration", "steps", "description"};
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return key == k; }))
      return "unknown key \"" + key + "\"";
  }
  if (s.contains("scene")) {
    if (!s["scene"].is_string()) return "\"scene\" must be a scene name";
    scene_ = s["scene"].get<std::string>();
    if (!Engine::SceneManager::Exists(scene_)) return "scene \"" + scene_ + "\" does not exist";
  }
  if (s.contains("size")) {
    const json& z = s["size"];
    if (!z.is_array() || z.size() != 2 || !z[0].is_number_integer() || !z[1].is_number_integer() ||
        z[0].get<int>() < 16 || z[1].get<int>() < 16 || z[0].get<int>() > 8192 || z[1].get<int>() > 8192)
      return "\"size\" must be [width, height] in pixels (16 to 8192)";
    config_.width = z[0].get<int>();
    config_.height = z[1].get<int>();
  }
  if (s.contains("seed")) {
    if (!s["seed"].is_number_integer() || s["seed"].get<int64_t>() < 0) return "\"seed\" must be a whole number >= 0";
    config_.seed = static_cast<uint32_t>(s["seed"].get<int64_t>());
  }
  if (s.contains("duration")) {
    if (!s["duration"].is_number() || s["duration"].get<double>() <= 0 || s["duration"].get<double>() > 3600)
      return "\"duration\" must be a number of game seconds above 0 (at most 3600)";
    duration_ = s["duration"].get<double>();
  }
  steps_.clear();
  if (s.contains("steps")) {
    if (!s["steps"].is_array()) return "\"steps\" must be a list";
    const json& list = s["steps"];
    for (size_t i = 0; i < list.size(); ++i) {
      const json& st = list[i];
      const std::string where = "step " + std::to_string(i);
      if (!st.is_object()) return where + ": must be an object";
      if (!st.contains("at") || !st["at"].is_number() || st["at"].get<double>() < 0)
        return where + ": \"at\" must be a number of game seconds >= 0";
      std::vector<std::string> kinds;
      for (auto& [key, value] : st.items())
        if (FindScenarioStep(key)) kinds.push_back(key);
      if (kinds.empty()) {
        std::string keys;
        for (auto& [key, value] : st.items())
          if (key != "at") keys += (keys.empty() ? "" : ", ") + key;
        return where + ": no known step kind (keys: " + (keys.empty() ? "none" : keys) + ")";
      }
      if (kinds.size() > 1) return where + ": more than one step kind (" + kinds[0] + ", " + kinds[1] + ")";
      const StepKind* kind = FindScenarioStep(kinds[0]);
      if (kind->validate) {
        if (auto err = kind->validate(st)) return where + " (\"" + kinds[0] + "\"): " + *err;
      }
      steps_.push_back({st["at"].get<double>(), kinds[0], st, static_cast<int>(i)});
    }
  }
  std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  return std::nullopt;
}

Engine::GameObject* ScenarioRunner::FindObject(const std::string& nameOrAlias) const {
  if (auto it = aliases_.find(nameOrAlias); it != aliases_.end())
    if (auto* o = it->second.Get()) return o;
  Engine::World& w = Engine::World::Get();
  for (auto& s : w.scenes())
    if (auto* o = s->Find(nameOrAlias)) return o;
  if (auto* o = w.persistentScene().Find(nameOrAlias)) return o;
  Engine::GameObject* found = nullptr;
  w.ForEachObject([&](Engine::GameObject& o) {
    if (!found && o.name() == nameOrAlias && !o.isPendingDestroy()) found = &o;
  });
  return found;
}

void ScenarioRunner::SetAlias(const std::string& alias, Engine::GameObject* object) { aliases_[alias] = object; }

int ScenarioRunner::Run(const Options& options) {
  ScenarioRunner runner;
  return runner.Execute(options);
}

int ScenarioRunner::Execute(const Options& options) {
  std::ifstream in(options.scenarioFile);
  if (!in) {
    std::cerr << "Scenario error: cannot read " << options.scenarioFile.string() << "\n";
    return 2;
  }
  json scenario = json::parse(in, nullptr, false);
  if (scenario.is_discarded()) {
    std::cerr << "Scenario error: " << options.scenarioFile.string() << " is not valid JSON\n";
    return 2;
  }
  if (auto err = Load(scenario)) {
    std::cerr << "Scenario error: " << options.scenarioFile.string() << ": " << *err << "\n";
    return 2;
  }
  if (options.width) config_.width = *options.width;
  if (options.height) config_.height = *options.height;
  if (options.seed) config_.seed = *options.seed;
  config_.headless = options.headless;
  outPath_ = options.outDir.empty() ? std::filesystem::path("out") : options.outDir;
  config_.outDir = outPath_.string();
  std::error_code ec;
  std::filesystem::create_directories(outPath_, ec);
  if (ec) {
    std::cerr << "Cannot create output folder " << outPath_.string() << ": " << ec.message() << "\n";
    return 1;
  }

  // Every log line of the run, with level and game time.
  std::ofstream logFile(outPath_ / "log.txt");
  const int sink = Log::AddSink([&logFile](const Engine::LogEntry& e) {
    char head[64];
    std::snprintf(head, sizeof head, "%9.3f %-7s ", e.gameTime, Engine::LogLevelName(e.level));
    logFile << head << e.text << '\n';
  });
  Log::ResetCounts();

  // Headless runs start from fresh stored settings of their own, so a run never depends on, or
  // changes, the player's.
  if (config_.headless && !std::getenv("ORVIK_DATA_DIR")) Engine::Settings::SetDirectory(outPath_ / "data");
  Engine::Random::InitState(config_.seed);
  // A headless run is a reproducible script: worker jobs finish at the first frame that asks.
  Engine::JobSystem::SetFrameExact(config_.headless);

  Engine::World& world = Engine::World::Get();
  if (!StartModules(config_)) {
    Log::RemoveSink(sink);
    return 1;
  }
  Engine::RenderSystem* renderer = Engine::RenderSystem::Get();
  if (renderer) renderer->SetDrawOnlyShotFrames(config_.headless && !options.drawEveryFrame);
  Engine::Time::timeScale = 1.5f;  // the game's own pace
  if (!scene_.empty()) Engine::SceneManager::LoadScene(scene_);

  std::vector<double> updateMs, physicsMs, renderMs;
  const auto wallStart = std::chrono::steady_clock::now();
  size_t next = 0;
  int64_t frames = 0;
  // A scenario that stops game time (time scale 0) still ends: real time is bounded too.
  const double realLimit = duration_ * 4.0 + 10.0;
  bool quit = false;
  while (!quit && Engine::Time::time() < duration_ - 1e-9) {
    for (auto& m : AppModules())
      if (m.beginFrame) m.beginFrame();
    while (next < steps_.size() && steps_[next].at <= Engine::Time::time() + 1e-9) {
      Step& st = steps_[next++];
      const StepKind* kind = FindScenarioStep(st.key);
      StepContext ctx{st.data[st.key], st.data, st.index, *this, outPath_};
      try {
        kind->run(ctx);
      } catch (const std::exception& e) {
        Log::Errorf("Scenario step {} ({}) failed: {}", st.index, st.key, e.what());
      }
    }
    world.Step(kFrameSeconds);
    ++frames;
    const auto& t = world.lastFrame();
    updateMs.push_back(t.updateMs);
    physicsMs.push_back(t.physicsMs);
    renderMs.push_back(t.renderMs);
    for (auto& m : AppModules()) {
      if (m.endFrame) m.endFrame();
      if (m.wantsQuit && m.wantsQuit()) quit = true;
    }
    if (Engine::Time::unscaledTime() > realLimit) {
      Log::Warning("Scenario stopped: game time did not reach the duration");
      break;
    }
  }
  // Steps due exactly at the end still run (a final screenshot or dump).
  while (next < steps_.size() && steps_[next].at <= duration_ + 1e-9) {
    Step& st = steps_[next++];
    StepContext ctx{st.data[st.key], st.data, st.index, *this, outPath_};
    FindScenarioStep(st.key)->run(ctx);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  const auto counts = Log::Counts();
  json summary;
  summary["scenario"] = options.scenarioFile.string();
  summary["scene"] = scene_;
  summary["size"] = {config_.width, config_.height};
  summary["seed"] = config_.seed;
  summary["frames"] = frames;
  summary["framesDrawn"] = renderer ? renderer->framesDrawn() : 0;
  summary["gameTime"] = Engine::Time::time();
  summary["realTime"] = wall;
  summary["simulatedRealTime"] = Engine::Time::unscaledTime();
  summary["frameMs"] = {{"update", StatsJson(Summarise(updateMs))},
                        {"physics", StatsJson(Summarise(physicsMs))},
                        {"render", StatsJson(Summarise(renderMs))}};
  summary["objects"] = world.objectCount();
  summary["log"] = {{"debug", counts[0]}, {"info", counts[1]}, {"warning", counts[2]}, {"error", counts[3]}};
  std::ofstream(outPath_ / "summary.json") << summary.dump(2) << '\n';

  world.Quit();
  world.Reset();
  StopModules();
  Engine::JobSystem::SetFrameExact(false);
  Log::RemoveSink(sink);
  return 0;
}

}  // namespace Orvik::App
