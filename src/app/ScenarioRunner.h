#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppModule.h"
#include "engine/core/GameObject.h"

namespace Orvik::App {

// Drives the whole game from a JSON scenario, as a player would, without a window:
//   { "scene": "SandboxScene", "size": [1920, 1080], "seed": 7, "duration": 6.0,
//     "steps": [ {"at": 0.0, "spawn": "doll_red", "position": [0, 2, 0], "name": "d1"}, ... ] }
// `at` is game seconds. Writes summary.json and log.txt into the output folder.
//
// Notes on the format:
// - Timing: the scene is loaded and started (every Start of its objects has run: the game
//   controller has set the game's time scale, the menu is open) before any step, so steps at
//   0 act on a started scene and the scene does not undo them. Steps due at the same time run
//   in the order they are listed; steps due at `duration` still run after the last frame.
// - Numbers: every number in a step must fit a float (at most 3.4e38); "at" is 0 to 3600,
//   "duration" above 0 up to 3600; "size" sides and "seed" are whole numbers (16 to 8192,
//   0 to 4294967295), never wrapped. The renderer may draw smaller than "size" when it cannot
//   allocate that much (logged; the summary gives the size drawn).
// - Output names ("dump", "screenshot") are bare file names in the output folder: no
//   folders, no control characters, and not the run's own log.txt, summary.json or data.
// - Repeating: "repeat": {"every": S} runs the steps again every S game seconds until the
//   duration ends (every step's "at" must then be below S); `--duration` sets how long.
// - Recorded sessions: "recording": {"build", "frameSeconds", "frames", "steps", "touches"}
//   says which build recorded the file and what it holds; a file from another build, or one
//   whose steps no longer match its counts, is refused. Their steps carry "frame" too (a step
//   waits for its frame as well as its time, because paused frames share one game time), and
//   "expect" checkpoints the replay compares with what the touches did. "settings" holds the
//   stored settings the session started with; the run starts from them, in its own store.
// A scenario that breaks any of these is refused before the run (status 2, the message names
// the step and what is wrong).
class ScenarioRunner {
 public:
  struct Options {
    std::filesystem::path scenarioFile;
    std::filesystem::path outDir;
    std::optional<int> width, height;
    std::optional<uint32_t> seed;
    // Game seconds to run instead of the scenario's own "duration" (a repeating soak runs as
    // long as it is asked to).
    std::optional<double> duration;
    bool headless = true;
    // Headless only: draw just the frames a screenshot takes. What the run computes and the
    // screenshots it writes are the same; the frames in between, which nothing reads, are not
    // drawn (most of a headless run's time on a software renderer). The render times in the
    // summary then count the undrawn frames too.
    bool drawEveryFrame = true;
    // Records the run's session (its touches, replayable) into this file when the run ends.
    std::filesystem::path recordFile;
    // Headless: every frame and the game's sound encoded into this clip, at videoFps frames
    // a second of real time.
    std::filesystem::path videoFile;
    int videoFps = 30;
  };

  // Exit status: 0 when the run completed, 2 for a bad scenario (message on stderr), 1 when
  // the platform could not start.
  static int Run(const Options& options);

  // Parses and checks a scenario; the message names the step and what is wrong.
  std::optional<std::string> Load(const nlohmann::json& scenario);

  // An object by the alias a spawn step gave it, else by path, else by name.
  Engine::GameObject* FindObject(const std::string& nameOrAlias) const;
  void SetAlias(const std::string& alias, Engine::GameObject* object);
  const AppConfig& config() const { return config_; }
  const std::filesystem::path& outDir() const { return outPath_; }
  // Output files stay inside the output folder: a bare file name, no folders, none of the
  // run's own files.
  static std::optional<std::string> CheckOutputName(const nlohmann::json& value);

  double duration() const { return duration_; }
  // Adds an entry to the summary's "records" list (the record step's measurements).
  void AddRecord(nlohmann::json record) { records_.push_back(std::move(record)); }
  const std::string& sceneName() const { return scene_; }

 private:
  struct Step {
    double at;
    std::string key;
    nlohmann::json data;
    int index;
    int64_t frame = -1;  // recorded sessions: the frame the step belongs to
  };
  int Execute(const Options& options);
  void RunStep(Step& step);

  AppConfig config_;
  std::filesystem::path outPath_;
  std::string scene_;
  double duration_ = 5.0;
  std::optional<double> repeatEvery_;
  bool isRecording_ = false;
  nlohmann::json settings_ = nlohmann::json::object();  // stored settings the run starts from
  std::vector<Step> steps_;
  nlohmann::json records_ = nlohmann::json::array();
  std::map<std::string, Engine::Ref<Engine::GameObject>> aliases_;
};

}  // namespace Orvik::App
