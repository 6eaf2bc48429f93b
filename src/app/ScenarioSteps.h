#pragma once
// Scenario step kinds. Each kind registers itself (key, validation, action) from its own file,
// so services add their steps (screenshot, impulse, select, ui, ...) without touching the runner.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace Orvik::App {

class ScenarioRunner;

struct StepContext {
  const nlohmann::json& value;   // the value under the step's key
  const nlohmann::json& step;    // the whole step object ("at", the key, extras like "name")
  int index;                     // position in "steps", for messages
  ScenarioRunner& runner;
  std::filesystem::path outDir;
};

struct StepKind {
  std::string key;
  // Checks the step before the run starts; returns the problem ("position must be [x, y, z]").
  std::function<std::optional<std::string>(const nlohmann::json& step)> validate;
  std::function<void(StepContext&)> run;
};

bool RegisterScenarioStep(StepKind kind);
const StepKind* FindScenarioStep(const std::string& key);

}  // namespace Orvik::App

#define ORVIK_STEP_CONCAT2(a, b) a##b
#define ORVIK_STEP_CONCAT(a, b) ORVIK_STEP_CONCAT2(a, b)
// ORVIK_SCENARIO_STEP(Impulse) { return StepKind{"impulse", validate, run}; }
#define ORVIK_SCENARIO_STEP(Name)                                                        \
  static ::Orvik::App::StepKind ORVIK_STEP_CONCAT(MakeStep_, Name)();                    \
  [[maybe_unused]] static const bool ORVIK_STEP_CONCAT(registered_step_, Name) =         \
      ::Orvik::App::RegisterScenarioStep(ORVIK_STEP_CONCAT(MakeStep_, Name)());          \
  static ::Orvik::App::StepKind ORVIK_STEP_CONCAT(MakeStep_, Name)()
