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
class ScenarioRunner {
 public:
  struct Options {
    std::filesystem::path scenarioFile;
    std::filesystem::path outDir;
    std::optional<int> width, height;
    std::optional<uint32_t> seed;
    bool headless = true;
    // Headless only: draw just the frames a screenshot takes. What the run computes and the
    // screenshots it writes are the same; the frames in between, which nothing reads, are not
    // drawn (most of a headless run's time on a software renderer). The render times in the
    // summary then count the undrawn frames too.
    bool drawEveryFrame = true;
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
  // Output files stay inside the output folder: a bare file name, no folders.
  static std::optional<std::string> CheckOutputName(const nlohmann::json& value);

  double duration() const { return duration_; }
  const std::string& sceneName() const { return scene_; }

 private:
  struct Step {
    double at;
    std::string key;
    nlohmann::json data;
    int index;
  };
  int Execute(const Options& options);

  AppConfig config_;
  std::filesystem::path outPath_;
  std::string scene_;
  double duration_ = 5.0;
  std::vector<Step> steps_;
  std::map<std::string, Engine::Ref<Engine::GameObject>> aliases_;
};

}  // namespace Orvik::App
