/*
 * Plays a scripted scenario: Execute reads the JSON file, Load checks it and turns it into steps
 * sorted by time, and a loop of fixed 1/60 s frames runs each step once game time reaches it.
 * Command-line options override what Load stored, and repeats are expanded before the loop begins.
 * Steps and aliases live in the runner, while the world, time, settings, random numbers and log
 * are process-wide, so the order of set-up and teardown matters. The output folder receives a log
 * and a JSON summary.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "app/CommandLine.h"
#include "app/ScenarioSteps.h"
#include "common/KeyLocal.h"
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
constexpr double kMaxSeconds = 3600.0;
// What the run itself writes into the output folder.
constexpr const char* kLogFile = "log.txt";
constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kDataFolder = "data";  // a headless run's own stored settings

struct Stats {
  double mean = 0, p50 = 0, p95 = 0, max = 0;
};

// Takes its own copy, so sorting leaves the caller's samples in frame order. No samples gives all
// zeros.
Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(v.size());
  // Nearest rank: p times the last index, rounded. With 10 samples p50 is index 5 (4.5 + 0.5) and
  // p95 is index 9 (8.55 + 0.5, cut down), which here is also the maximum.
  auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))]; };
  s.p50 = pct(0.50);
  s.p95 = pct(0.95);
  s.max = v.back();
  return s;
}

json StatsJson(const Stats& s) { return json{{"mean", s.mean}, {"p50", s.p50}, {"p95", s.p95}, {"max", s.max}}; }

}  // namespace

// Returns the complaint, or nullopt when the name is acceptable. Both kinds of slash are refused
// on every platform, so a scenario behaves the same wherever it runs.
std::optional<std::string> ScenarioRunner::CheckOutputName(const json& value) {
  if (!value.is_string() || value.get<std::string>().empty()) return "expects a file name";
  const std::string name = value.get<std::string>();
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
    return "file name \"" + name + "\" must not contain folders";
  // The cast matters where char is signed: bytes of non-ASCII UTF-8 text would be negative there
  // and count as control characters.
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return "file name " + json(name).dump() + " must not contain control characters";
  // The run's own files: a step writing over them would lose the run's record.
  for (const char* own : {kLogFile, kSummaryFile, kDataFolder})
    if (name == own) return "file name \"" + name + "\" is the run's own " + (name == kDataFolder ? "folder" : "file");
  return std::nullopt;
}

namespace {

// A whole number that fits `lo`..`hi`, read without wrapping (a JSON integer can be far
// larger than the field it is meant for).
std::optional<int64_t> WholeNumber(const json& v, int64_t lo, int64_t hi) {
  // Unsigned values are compared before the cast, because one above the int64_t range would turn
  // negative. A number written as 1280.0 is a float to the JSON library and is refused further
  // down.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const int64_t i = v.get<int64_t>();
  if (i < lo || i > hi) return std::nullopt;
  return i;
}

// Every number the steps read becomes a float in the game: one that does not fit (finite as
// a double, infinite as a float) would put infinities into the simulation.
std::optional<std::string> CheckFloats(const json& v, const std::string& key) {
  // Whole numbers need no test, since the largest 64-bit integer (about 1.8e19) is far below the
  // float limit. A value such as 1e39 is what gets caught: fine as a double, infinite as a float.
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return "\"" + key + "\" value " + json(d).dump() + " does not fit a float (at most 3.4e38)";
    return std::nullopt;
  }
  if (v.is_object()) {
    for (auto& [k, item] : v.items())
      if (auto e = CheckFloats(item, k)) return e;
  } else if (v.is_array()) {
    // List items have no name of their own, so the message uses the key of the list that holds
    // them.
    for (const json& item : v)
      if (auto e = CheckFloats(item, key)) return e;
  }
  return std::nullopt;
}

}  // namespace

// Returns the first problem found, or nullopt. Fields are stored as they are checked, so after an
// error the runner holds a partly loaded scenario and must not go on; Execute returns at that
// point, before any module has started.
std::optional<std::string> ScenarioRunner::Load(const json& s) {
  if (!s.is_object()) return "a scenario must be a JSON object";
  // Unknown keys are refused so that a misspelt one is reported instead of being silently ignored.
  // "description" is accepted but not read.
  for (auto& [key, value] : s.items()) {
    static const char* known[] = {"scene", "size", "seed", "duration", "repeat", "steps", "description"};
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
    const auto w = z.is_array() && z.size() == 2 ? WholeNumber(z[0], kMinScreenSide, kMaxScreenSide) : std::nullopt;
    const auto h = z.is_array() && z.size() == 2 ? WholeNumber(z[1], kMinScreenSide, kMaxScreenSide) : std::nullopt;
    if (!w || !h) return "\"size\" must be [width, height] in pixels (16 to 8192)";
    config_.width = static_cast<int>(*w);
    config_.height = static_cast<int>(*h);
  }
  if (s.contains("seed")) {
    const auto seed = WholeNumber(s["seed"], 0, std::numeric_limits<uint32_t>::max());
    if (!seed) return "\"seed\" must be a whole number from 0 to 4294967295";
    config_.seed = static_cast<uint32_t>(*seed);
  }
  if (s.contains("duration")) {
    if (!s["duration"].is_number() || !(s["duration"].get<double>() > 0) || s["duration"].get<double>() > kMaxSeconds)
      return "\"duration\" must be a number of game seconds above 0 (at most 3600)";
    duration_ = s["duration"].get<double>();
  }
  repeatEvery_.reset();
  if (s.contains("repeat")) {
    const json& r = s["repeat"];
    if (!r.is_object() || r.size() != 1 || !r.contains("every") || !r["every"].is_number() ||
        !(r["every"].get<double>() > 0) || r["every"].get<double>() > kMaxSeconds)
      return "\"repeat\" must be {\"every\": game seconds above 0 (at most 3600)}";
    repeatEvery_ = r["every"].get<double>();
  }
  steps_.clear();
  if (s.contains("steps")) {
    if (!s["steps"].is_array()) return "\"steps\" must be a list";
    const json& list = s["steps"];
    for (size_t i = 0; i < list.size(); ++i) {
      const json& st = list[i];
      const std::string where = "step " + std::to_string(i);
      if (!st.is_object()) return where + ": must be an object";
      if (!st.contains("at") || !st["at"].is_number() || !(st["at"].get<double>() >= 0) ||
          st["at"].get<double>() > kMaxSeconds)
        return where + ": \"at\" must be a number of game seconds from 0 to 3600";
      // A step's kind is given by whichever of its keys names a known kind, and there must be
      // exactly one. Its other keys stay in the step's object, which is handed whole to validate
      // and later to run.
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
      if (auto err = CheckFloats(st, kinds[0])) return where + " (\"" + kinds[0] + "\"): " + *err;
      if (kind->validate) {
        if (auto err = kind->validate(st)) return where + " (\"" + kinds[0] + "\"): " + *err;
      }
      // Keeps each round of a repeat apart from the next. Execute appends the copies without
      // sorting again, so a step at or beyond "every" would break the time order the frame loop
      // relies on.
      if (repeatEvery_ && st["at"].get<double>() >= *repeatEvery_)
        return where + ": \"at\" must be below the repeat's \"every\"";
      steps_.push_back({st["at"].get<double>(), kinds[0], st, static_cast<int>(i)});
    }
  }
  // Stable, so steps with the same time run in the order the file lists them.
  std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  return std::nullopt;
}

// Looks in order of preference: alias, loaded scenes, persistent scene, then every object in the
// world. An alias whose object is gone falls through to the search by name.
Engine::GameObject* ScenarioRunner::FindObject(const std::string& nameOrAlias) const {
  if (auto it = aliases_.find(nameOrAlias); it != aliases_.end())
    if (auto* o = it->second.Get()) return o;
  Engine::World& w = Engine::World::Get();
  for (auto& s : w.scenes())
    if (auto* o = s->Find(nameOrAlias)) return o;
  if (auto* o = w.persistentScene().Find(nameOrAlias)) return o;
  Engine::GameObject* found = nullptr;
  w.ForEachObject([&](Engine::GameObject& o) {
    // The walk goes on after a match, so the test on found keeps the first one.
    if (!found && o.name() == nameOrAlias && !o.isPendingDestroy()) found = &o;
  });
  return found;
}

void ScenarioRunner::SetAlias(const std::string& alias, Engine::GameObject* object) { aliases_[alias] = object; }

int ScenarioRunner::Run(const Options& options) {
  ScenarioRunner runner;
  return runner.Execute(options);
}

namespace {

// The scenario's text, or why it cannot be had. Only a regular file is read: a folder fails
// mid-read and a pipe or device could block the run forever.
std::optional<std::string> ReadScenario(const std::filesystem::path& file, std::string& text) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return "cannot read " + file.string() + ": no such file";
  if (std::filesystem::is_directory(status)) return "cannot read " + file.string() + ": it is a folder, not a scenario file";
  if (!std::filesystem::is_regular_file(status)) return "cannot read " + file.string() + ": not a regular file";
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    in.exceptions(std::ios::badbit);
    std::ostringstream buffer;
    // An empty file gives empty text here, which Execute then reports as invalid JSON.
    buffer << in.rdbuf();
    text = buffer.str();
  } catch (const std::exception& e) {
    return "cannot read " + file.string() + ": " + e.what();
  }
  return std::nullopt;
}

}  // namespace

// Load has kept only steps whose key names a known kind, so the lookup is expected to succeed. A
// step that throws is logged and the run carries on; the exit status stays unchanged.
void ScenarioRunner::RunStep(Step& st) {
  const StepKind* kind = FindScenarioStep(st.key);
  StepContext ctx{st.data[st.key], st.data, st.index, *this, outPath_};
  try {
    kind->run(ctx);
  } catch (const std::exception& e) {
    Log::Errorf("Scenario step {} ({}) failed: {}", st.index, st.key, e.what());
  }
}

// Returns 2 when the scenario cannot be read or is refused, 1 when the output folder or a module
// fails, and 0 once the frame loop has run, even if steps failed or the run ended early.
int ScenarioRunner::Execute(const Options& options) {
  std::string text;
  if (auto err = ReadScenario(options.scenarioFile, text)) {
    std::cerr << "Scenario error: " << *err << "\n";
    return 2;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  json scenario = json::parse(text, nullptr, false);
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
  // Must come before the repeats are expanded, since the duration decides how many rounds there
  // are.
  if (options.duration) duration_ = *options.duration;
  if (repeatEvery_) {
    // Remembers the original count, because the inner loop appends to the same vector. With
    // "every" 5 and duration 12 the offsets are 5 and 10, so a step at 3 is also listed at 8 and
    // 13; the one at 13 lies past the end and does not run.
    const size_t once = steps_.size();
    for (double offset = *repeatEvery_; offset < duration_ - 1e-9; offset += *repeatEvery_)
      for (size_t i = 0; i < once; ++i) {
        // Copied first, as push_back may move the vector's storage while an element of it is being
        // read.
        Step again = steps_[i];
        again.at += offset;
        steps_.push_back(std::move(again));
      }
  }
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
  std::ofstream logFile(outPath_ / kLogFile);
  // The sink holds a reference to logFile, so it has to be removed before this function returns;
  // both exits below do that.
  const int sink = Log::AddSink([&logFile](const Engine::LogEntry& e) {
    char head[64];
    std::snprintf(head, sizeof head, "%9.3f %-7s ", e.gameTime, Engine::LogLevelName(e.level));
    logFile << head << e.text << '\n';
  });
  // Makes the counts in the summary cover this run alone.
  Log::ResetCounts();

  // Headless runs start from fresh stored settings of their own, so a run never depends on, or
  // changes, the player's.
  if (config_.headless && !std::getenv("ORVIK_DATA_DIR")) Engine::Settings::SetDirectory(outPath_ / kDataFolder);
  // A script plays as a returning player: the first run's tutorial would cover the scene the
  // script touches, so it counts as seen unless the store says otherwise.
  if (config_.headless && !Engine::Settings::HasKey(Orvik::Utils::KeyLocal::First_Tut))
    Engine::Settings::SetInt(Orvik::Utils::KeyLocal::First_Tut, 1);
  // Seeded before the modules start and the scene loads, so what they draw also depends on the
  // seed.
  Engine::Random::InitState(config_.seed);
  // A headless run is a reproducible script: worker jobs finish at the first frame that asks.
  Engine::JobSystem::SetFrameExact(config_.headless);

  Engine::World& world = Engine::World::Get();
  if (!StartModules(config_)) {
    Log::RemoveSink(sink);
    return 1;
  }
  // The renderer may draw smaller than asked (it says so); the summary gives what it drew.
  Engine::RenderSystem* renderer = Engine::RenderSystem::Get();
  if (renderer) {
    config_.width = renderer->width();
    config_.height = renderer->height();
    renderer->SetDrawOnlyShotFrames(config_.headless && !options.drawEveryFrame);
  }
  Engine::Time::timeScale = 1.5f;  // the game's own pace
  if (!scene_.empty()) Engine::SceneManager::LoadScene(scene_);
  // The scene sets itself up first (the game controller sets the game's time scale, the menu
  // opens), so steps due at 0 act on a started scene and are not undone by it.
  world.StartPending();

  std::vector<double> updateMs, physicsMs, renderMs;
  const auto wallStart = std::chrono::steady_clock::now();
  size_t next = 0;
  int64_t frames = 0;
  // A scenario that stops game time (time scale 0) still ends: real time is bounded too.
  const double realLimit = duration_ * 4.0 + 10.0;
  bool quit = false;
  // Within a frame the order is beginFrame, due steps, world step, endFrame, so a step's effect is
  // part of the frame it falls in. The 1e-9 margins absorb rounding in the summed game time, which
  // could otherwise add a frame or delay a step by one.
  while (!quit && Engine::Time::time() < duration_ - 1e-9) {
    for (auto& m : AppModules())
      if (m.beginFrame) m.beginFrame();
    while (next < steps_.size() && steps_[next].at <= Engine::Time::time() + 1e-9) RunStep(steps_[next++]);
    world.Step(kFrameSeconds);
    ++frames;
    const auto& t = world.lastFrame();
    updateMs.push_back(t.updateMs);
    physicsMs.push_back(t.physicsMs);
    renderMs.push_back(t.renderMs);
    for (auto& m : AppModules()) {
      if (m.endFrame) m.endFrame();
      // Sets a flag instead of leaving the loop, so the remaining modules still get their
      // endFrame.
      if (m.wantsQuit && m.wantsQuit()) quit = true;
    }
    // Measured in unscaled game-clock time, not by the wall clock, so a slow machine does not trip
    // it. A duration of 10 allows 50 seconds.
    if (Engine::Time::unscaledTime() > realLimit) {
      Log::Warning("Scenario stopped: game time did not reach the duration");
      break;
    }
  }
  // Steps due exactly at the end still run (a final screenshot or dump).
  while (next < steps_.size() && steps_[next].at <= duration_ + 1e-9) RunStep(steps_[next++]);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  // Read before teardown: messages logged while shutting down reach the log file but not these
  // counts.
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
  if (!records_.empty()) summary["records"] = records_;
  summary["log"] = {{"debug", counts[0]}, {"info", counts[1]}, {"warning", counts[2]}, {"error", counts[3]}};
  // The temporary stream closes at the end of this statement, so the summary is written out before
  // teardown begins.
  std::ofstream(outPath_ / kSummaryFile) << summary.dump(2) << '\n';

  // The world is emptied before the modules stop, so its objects go while the services they may
  // use still run. The sink is removed last, so messages from the teardown still reach the log
  // file.
  world.Quit();
  world.Reset();
  StopModules();
  Engine::JobSystem::SetFrameExact(false);
  Log::RemoveSink(sink);
  return 0;
}

}  // namespace Orvik::App
