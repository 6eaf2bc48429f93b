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
#include <thread>

#include <SDL2/SDL_keyboard.h>
#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/ScenarioSteps.h"
#include "app/VideoEncoder.h"
#include "common/BuildInfo.h"
#include "common/KeyLocal.h"
#include "engine/audio/WavFile.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/UiSystem.h"
#include "ui/SessionRecorder.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/RenderSystem.h"
#include "services/HouseConsentProvider.h"

namespace Orvik::App {

using nlohmann::json;
using Engine::Log;

namespace {

constexpr float kFrameSeconds = Orvik::UI::SessionRecorder::kFrameSeconds;
constexpr double kMaxSeconds = 3600.0;
// What the run itself writes into the output folder.
constexpr const char* kLogFile = "log.txt";
constexpr const char* kSummaryFile = "summary.json";
constexpr const char* kDataFolder = "data";  // a headless run's own stored settings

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

constexpr int64_t kMaxFrames = 60 * 60 * 60 * 4;  // four hours of frames

// A recorded session replays exactly only on the build that recorded it, stepping the frames
// it stepped.
std::optional<std::string> CheckRecordingHeader(const json& r) {
  if (!r.is_object()) return "must be {\"build\", \"frameSeconds\", \"frames\", \"steps\", \"touches\"}";
  for (const char* key : {"build", "frameSeconds", "frames", "steps", "touches"})
    if (!r.contains(key)) return std::string("has no \"") + key + "\"";
  if (!r["build"].is_string()) return "\"build\" must be a build id";
  const std::string build = r["build"].get<std::string>(), ours = Orvik::Utils::BuildId();
  if (build != ours)
    return "recorded by build " + build + ", this is build " + ours + "; a session replays only on the build that recorded it";
  if (!r["frameSeconds"].is_number() || std::abs(r["frameSeconds"].get<double>() - kFrameSeconds) > 1e-9)
    return "\"frameSeconds\" must be " + json(kFrameSeconds).dump() + ", the frame this build steps";
  return std::nullopt;
}

std::optional<std::string> CheckRecordingCounts(const json& r, size_t steps, int64_t lastFrame, int64_t touches) {
  const auto listed = WholeNumber(r["steps"], 0, std::numeric_limits<int64_t>::max());
  if (!listed || static_cast<size_t>(*listed) != steps)
    return "lists " + r["steps"].dump() + " steps, the file holds " + std::to_string(steps) + " (cut short or edited)";
  const auto listedTouches = WholeNumber(r["touches"], 0, std::numeric_limits<int64_t>::max());
  if (!listedTouches || *listedTouches != touches)
    return "lists " + r["touches"].dump() + " touches, the file holds " + std::to_string(touches) + " (edited)";
  const auto frames = WholeNumber(r["frames"], 0, kMaxFrames);
  if (!frames || *frames < lastFrame)
    return "lists " + r["frames"].dump() + " frames, its steps reach frame " + std::to_string(lastFrame);
  return std::nullopt;
}

// Every number the steps read becomes a float in the game: one that does not fit (finite as
// a double, infinite as a float) would put infinities into the simulation.
std::optional<std::string> CheckFloats(const json& v, const std::string& key) {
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
    for (const json& item : v)
      if (auto e = CheckFloats(item, key)) return e;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ScenarioRunner::Load(const json& s) {
  if (!s.is_object()) return "a scenario must be a JSON object";
  for (auto& [key, value] : s.items()) {
    static const char* known[] = {"scene", "size", "seed", "duration", "repeat", "steps", "description", "recording", "settings"};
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
  settings_ = json::object();
  if (s.contains("settings")) {
    if (!s["settings"].is_object()) return "\"settings\" must be {key: {\"type\": int, float or string, \"value\": ...}}";
    for (auto& [key, v] : s["settings"].items()) {
      const bool ok = v.is_object() && v.contains("type") && v.contains("value") &&
                      ((v["type"] == "int" && v["value"].is_number_integer()) ||
                       (v["type"] == "float" && v["value"].is_number()) || (v["type"] == "string" && v["value"].is_string()));
      if (!ok) return "\"settings\": \"" + key + "\" must be {\"type\": int, float or string, \"value\": of that type}";
    }
    settings_ = s["settings"];
  }
  isRecording_ = s.contains("recording");
  if (isRecording_) {
    if (auto err = CheckRecordingHeader(s["recording"])) return "\"recording\": " + *err;
  }
  steps_.clear();
  int64_t lastFrame = 0;
  if (s.contains("steps")) {
    if (!s["steps"].is_array()) return "\"steps\" must be a list";
    const json& list = s["steps"];
    for (size_t i = 0; i < list.size(); ++i) {
      json st = list[i];
      const std::string where = "step " + std::to_string(i);
      if (!st.is_object()) return where + ": must be an object";
      int64_t frame = -1;
      if (st.contains("frame")) {
        const auto f = WholeNumber(st["frame"], 0, kMaxFrames);
        if (!f) return where + ": \"frame\" must be a whole number from 0 to " + std::to_string(kMaxFrames);
        frame = static_cast<int64_t>(*f);
        if (frame < lastFrame) return where + ": \"frame\" " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame);
        lastFrame = frame;
        st.erase("frame");
      }
      if (!st.contains("at") || !st["at"].is_number() || !(st["at"].get<double>() >= 0) ||
          st["at"].get<double>() > kMaxSeconds)
        return where + ": \"at\" must be a number of game seconds from 0 to 3600";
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
      if (repeatEvery_ && st["at"].get<double>() >= *repeatEvery_)
        return where + ": \"at\" must be below the repeat's \"every\"";
      steps_.push_back({st["at"].get<double>(), kinds[0], st, static_cast<int>(i), frame});
    }
  }
  if (isRecording_) {
    if (auto err = CheckRecordingCounts(s["recording"], steps_.size(), lastFrame,
                                        std::count_if(steps_.begin(), steps_.end(), [](const Step& st) { return st.key == "touch"; })))
      return "\"recording\": " + *err;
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
    buffer << in.rdbuf();
    text = buffer.str();
  } catch (const std::exception& e) {
    return "cannot read " + file.string() + ": " + e.what();
  }
  return std::nullopt;
}

// A replay in a window plays at the pace it was recorded at (a frame every kFrameSeconds of
// real time), faster or slower by the speed switch, and holds while paused: Space pauses, the
// Right and Left arrows (or + and -) switch the speed. Only the pace changes: every frame still
// steps kFrameSeconds, so the replay ends where the session did at any speed.
class ReplayPace {
 public:
  explicit ReplayPace(bool on) : on_(on), due_(Clock::now()) {}

  // True while paused: the frame is shown again, not stepped.
  bool Hold() {
    if (!on_) return false;
    ReadKeys();
    if (paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      due_ = Clock::now();
      return true;
    }
    std::this_thread::sleep_until(due_);
    // A frame that ran long is not made up for by rushing the next ones.
    due_ = std::max(due_, Clock::now() - std::chrono::milliseconds(100)) +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds / kSpeeds[speed_]));
    auto& ui = Engine::UiSystem::Get();
    if (ui.installed())
      ui.Label(fmt::format("REPLAY  {}x   Space: pause   Left/Right: speed", kSpeeds[speed_]),
               Engine::Vector2(24, ui.screenSize().y - 24), 28);
    return false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4};

  void ReadKeys() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return;
    auto pressed = [&](SDL_Scancode k) {
      const bool down = k < count && keys[k];
      const bool edge = down && !held_[k];
      held_[k] = down;
      return edge;
    };
    if (pressed(SDL_SCANCODE_SPACE)) paused_ = !paused_;
    const bool faster = pressed(SDL_SCANCODE_RIGHT) | pressed(SDL_SCANCODE_KP_PLUS) | pressed(SDL_SCANCODE_EQUALS);
    const bool slower = pressed(SDL_SCANCODE_LEFT) | pressed(SDL_SCANCODE_KP_MINUS) | pressed(SDL_SCANCODE_MINUS);
    if (faster && speed_ + 1 < static_cast<int>(std::size(kSpeeds))) ++speed_;
    if (slower && speed_ > 0) --speed_;
  }

  bool on_;
  bool paused_ = false;
  int speed_ = 2;  // 1x
  bool held_[SDL_NUM_SCANCODES] = {};
  Clock::time_point due_;
};

// The export's progress on one terminal line, rewritten in place.
void ExportProgress(const std::filesystem::path& file, const VideoEncoder& encoder,
                    std::chrono::steady_clock::time_point start, double duration, bool done = false) {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double percent = done ? 100.0 : std::min(100.0, 100.0 * Engine::Time::time() / std::max(duration, 1e-9));
  std::fprintf(stderr, "\rExporting %s: %3.0f%%, %lld frames, %.1f frames/s, %.0f%% of the time encoding%s",
               file.string().c_str(), percent, static_cast<long long>(encoder.framesWritten()),
               wall > 0 ? static_cast<double>(encoder.framesWritten()) / wall : 0.0,
               wall > 0 ? 100.0 * encoder.encodeSeconds() / wall : 0.0, done ? "\n" : "   ");
  if (done)
    std::fprintf(stderr, "Wrote %s (%s%s%s)\n", file.string().c_str(), encoder.videoCodecName().c_str(),
                 encoder.audioCodecName().empty() ? "" : ", ", encoder.audioCodecName().c_str());
  std::fflush(stderr);
}

}  // namespace

void ScenarioRunner::RunStep(Step& st) {
  const StepKind* kind = FindScenarioStep(st.key);
  // A recording takes the input from the touches themselves; the rest of the script is kept.
  static const char* const kInput[] = {"touch", "tap", "drag", "ui", "expect"};
  if (std::none_of(std::begin(kInput), std::end(kInput), [&](const char* k) { return st.key == k; }))
    Orvik::UI::SessionRecorder::Get().AddScriptedStep(st.data);
  StepContext ctx{st.data[st.key], st.data, st.index, *this, outPath_};
  try {
    kind->run(ctx);
  } catch (const std::exception& e) {
    Log::Errorf("Scenario step {} ({}) failed: {}", st.index, st.key, e.what());
  }
}

int ScenarioRunner::Execute(const Options& options) {
  std::string text;
  if (auto err = ReadScenario(options.scenarioFile, text)) {
    std::cerr << "Scenario error: " << *err << "\n";
    return 2;
  }
  json scenario;
  try {
    scenario = json::parse(text);
  } catch (const json::parse_error& e) {
    // A recording cut short ends mid-step: the byte says where.
    std::cerr << "Scenario error: " << options.scenarioFile.string() << " is not valid JSON (at byte " << e.byte
              << " of " << text.size() << ")\n";
    return 2;
  }
  if (auto err = Load(scenario)) {
    std::cerr << "Scenario error: " << options.scenarioFile.string() << ": " << *err << "\n";
    return 2;
  }
  // A recording's touches are pixels of the screen it was recorded on, and its seed made what
  // happened: it plays at its own size and seed, and --size sizes only the clip.
  std::optional<int> clipWidth, clipHeight;
  if (isRecording_) {
    clipWidth = options.width;
    clipHeight = options.height;
    if (options.seed && *options.seed != config_.seed)
      Log::Warningf("A recording replays with its own seed {}, not {}", config_.seed, *options.seed);
  } else {
    if (options.width) config_.width = *options.width;
    if (options.height) config_.height = *options.height;
    if (options.seed) config_.seed = *options.seed;
  }
  if (options.duration) duration_ = *options.duration;
  if (repeatEvery_) {
    const size_t once = steps_.size();
    for (double offset = *repeatEvery_; offset < duration_ - 1e-9; offset += *repeatEvery_)
      for (size_t i = 0; i < once; ++i) {
        Step again = steps_[i];
        again.at += offset;
        steps_.push_back(std::move(again));
      }
  }
  config_.headless = options.headless;
  if (!options.videoFile.empty()) {
    if (!options.headless) {
      std::cerr << "A clip is exported headless: add --headless\n";
      return 2;
    }
    if (options.videoFps < 1 || options.videoFps > 240) {
      std::cerr << "The clip's frame rate must be 1 to 240\n";
      return 2;
    }
  }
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
  const int sink = Log::AddSink([&logFile](const Engine::LogEntry& e) {
    char head[64];
    std::snprintf(head, sizeof head, "%9.3f %-7s ", e.gameTime, Engine::LogLevelName(e.level));
    logFile << head << e.text << '\n';
  });
  Log::ResetCounts();

  // Headless runs start from fresh stored settings of their own, so a run never depends on, or
  // changes, the player's.
  // A replay too: it starts from the settings the session was recorded with, not the player's.
  if ((config_.headless || isRecording_) && !std::getenv("ORVIK_DATA_DIR"))
    Engine::Settings::SetDirectory(outPath_ / kDataFolder);
  for (auto& [key, v] : settings_.items()) {
    if (v["type"] == "int") Engine::Settings::SetInt(key, v["value"].get<int>());
    else if (v["type"] == "float") Engine::Settings::SetFloat(key, v["value"].get<float>());
    else Engine::Settings::SetString(key, v["value"].get<std::string>());
  }
  // A script plays as a returning player: the first run's tutorial would cover the scene the
  // script touches, so it counts as seen unless the store says otherwise. A recording says
  // itself whether the tutorial showed.
  if (config_.headless && !isRecording_ && !Engine::Settings::HasKey(Orvik::Utils::KeyLocal::First_Tut))
    Engine::Settings::SetInt(Orvik::Utils::KeyLocal::First_Tut, 1);
  // Likewise the consent question counts as answered and the house ads as switched off, or a
  // script that boots the app would wait on the consent form or tap into an ad card.
  if (config_.headless && !isRecording_) {
    const std::string consent = Orvik::Controller::HouseConsentProvider::kStatusKey;
    if (!Engine::Settings::HasKey(consent)) Engine::Settings::SetInt(consent, static_cast<int>(Orvik::Controller::ConsentStatus::Obtained));
    if (!Engine::Settings::HasKey(Orvik::Utils::KeyLocal::Ads)) Engine::Settings::SetInt(Orvik::Utils::KeyLocal::Ads, 0);
  }
  Engine::Random::InitState(config_.seed);
  // A headless run is a reproducible script: worker jobs finish at the first frame that asks.
  Engine::JobSystem::SetFrameExact(config_.headless);

  // A clip's sound track: the game's mix, in step with the frames.
  const std::filesystem::path clipAudio = outPath_ / "clip-audio.wav";
  if (!options.videoFile.empty()) config_.audioCaptureFile = clipAudio;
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
    // A clip draws the frames it keeps, whatever --shots-only says.
    renderer->SetDrawOnlyShotFrames(config_.headless && (!options.drawEveryFrame || !options.videoFile.empty()));
  }
  VideoEncoder encoder;
  std::string videoError;
  if (!options.videoFile.empty()) {
    if (!renderer) {
      std::cerr << "A clip needs the renderer, which did not start\n";
      StopModules();
      Log::RemoveSink(sink);
      return 1;
    }
    if (!encoder.Open(options.videoFile, clipWidth.value_or(config_.width), clipHeight.value_or(config_.height),
                      options.videoFps, true, 44100, videoError)) {
      std::cerr << "Cannot export " << options.videoFile.string() << ": " << videoError << "\n";
      StopModules();
      Log::RemoveSink(sink);
      return 1;
    }
  }
  Engine::Time::timeScale = 1.5f;  // the game's own pace
  Engine::Application::ClearQuit();
  if (!scene_.empty()) Engine::SceneManager::LoadScene(scene_);
  // The scene sets itself up first (the game controller sets the game's time scale, the menu
  // opens), so steps due at 0 act on a started scene and are not undone by it.
  world.StartPending();
  auto& recorder = Orvik::UI::SessionRecorder::Get();
  if (!options.recordFile.empty()) recorder.Begin({scene_, config_.seed, config_.width, config_.height});
  if (isRecording_) recorder.BeginWatch();
  ReplayPace pace(!config_.headless);
  double nextClipFrame = 0;
  int64_t clipFramesLeft = 0;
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
    if (pace.Hold()) {
      for (auto& m : AppModules()) {
        if (m.endFrame) m.endFrame();
        if (m.wantsQuit && m.wantsQuit()) quit = true;
      }
      continue;
    }
    while (next < steps_.size() && steps_[next].at <= Engine::Time::time() + 1e-9 && steps_[next].frame <= frames)
      RunStep(steps_[next++]);
    // The clip keeps the frame that ends at or past each of its frame times.
    if (!options.videoFile.empty()) {
      const double end = Engine::Time::unscaledTime() + kFrameSeconds;
      while (nextClipFrame <= end + 1e-9)
        nextClipFrame = static_cast<double>(encoder.framesWritten() + ++clipFramesLeft) / options.videoFps;
      if (clipFramesLeft > 0) renderer->RequestDraw();
    }
    world.Step(kFrameSeconds);
    ++frames;
    if (clipFramesLeft > 0 && videoError.empty()) {
      const std::vector<uint8_t> pixels = renderer->ReadFramePixels();
      for (; clipFramesLeft > 0 && videoError.empty(); --clipFramesLeft)
        encoder.AddFrame(pixels.data(), renderer->width(), renderer->height(), videoError);
      if (encoder.framesWritten() % 15 == 0 || !videoError.empty()) ExportProgress(options.videoFile, encoder, wallStart, duration_);
    }
    const auto& t = world.lastFrame();
    updateMs.push_back(t.updateMs);
    physicsMs.push_back(t.physicsMs);
    renderMs.push_back(t.renderMs);
    for (auto& m : AppModules()) {
      if (m.endFrame) m.endFrame();
      if (m.wantsQuit && m.wantsQuit()) quit = true;
    }
    if (Engine::Application::quitRequested()) {
      Log::Info("Scenario ended: the game quit");
      quit = true;
    }
    if (Engine::Time::unscaledTime() > realLimit) {
      Log::Warning("Scenario stopped: game time did not reach the duration");
      break;
    }
  }
  // Steps due exactly at the end still run (a final screenshot or dump).
  while (next < steps_.size() && steps_[next].at <= duration_ + 1e-9) RunStep(steps_[next++]);
  if (!options.recordFile.empty() && recorder.recording()) {
    std::string error;
    if (!Orvik::UI::SessionRecorder::WriteAtomically(options.recordFile, recorder.Finish(), error))
      Log::Errorf("Recording not saved: {}", error);
    else
      Log::Infof("Recording {} ({} frames)", options.recordFile.string(), frames);
  }
  if (isRecording_) recorder.EndWatch();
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
  if (!records_.empty()) summary["records"] = records_;
  summary["log"] = {{"debug", counts[0]}, {"info", counts[1]}, {"warning", counts[2]}, {"error", counts[3]}};

  world.Quit();
  world.Reset();
  StopModules();
  if (!options.videoFile.empty()) {
    if (videoError.empty()) {
      std::string wavError;
      if (auto wav = Engine::WavFile::Load(clipAudio, &wavError)) encoder.AddAudio(*wav, videoError);
      else Log::Warningf("The clip has no sound: {}", wavError);
    }
    std::string closeError;
    if (!encoder.Close(closeError) && videoError.empty()) videoError = closeError;
    std::error_code ec;
    std::filesystem::remove(clipAudio, ec);
    const double exportSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    ExportProgress(options.videoFile, encoder, wallStart, duration_, true);
    summary["video"] = {{"file", options.videoFile.string()},
                        {"frames", encoder.framesWritten()},
                        {"fps", options.videoFps},
                        {"codec", encoder.videoCodecName()},
                        {"audioCodec", encoder.audioCodecName()},
                        {"exportSeconds", exportSeconds},
                        {"encodeSeconds", encoder.encodeSeconds()},
                        {"framesPerSecond", exportSeconds > 0 ? encoder.framesWritten() / exportSeconds : 0.0}};
    if (!videoError.empty()) {
      summary["video"]["error"] = videoError;
      std::cerr << "Cannot export " << options.videoFile.string() << ": " << videoError << "\n";
    }
  }
  std::ofstream(outPath_ / kSummaryFile) << summary.dump(2) << '\n';
  Engine::JobSystem::SetFrameExact(false);
  Log::RemoveSink(sink);
  return options.videoFile.empty() || videoError.empty() ? 0 : 1;
}

}  // namespace Orvik::App
