// The scenario steps every run has: spawn, destroy, timescale, dump.
#include <fstream>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Orvik::App {

using nlohmann::json;

namespace {

// Registers four step kinds, each pairing a validate function that returns an error text or
// nothing with a run function that acts on the world. The small checkers here are shared by the
// validators, while the run functions read values without checking and so depend on validation
// having passed. A spawned object's alias is stored in the runner, where a destroy step looks its
// target up. An absent key passes this check, as position and rotation are optional.
std::optional<std::string> CheckVector(const json& step, const char* key, size_t n) {
  if (!step.contains(key)) return std::nullopt;
  const json& v = step[key];
  bool ok = v.is_array() && v.size() == n;
  // Testing ok first stops the loop before it indexes something that is not an array or is too
  // short.
  for (size_t i = 0; ok && i < n; ++i) ok = v[i].is_number();
  if (!ok) return std::string("\"") + key + "\" must be " + (n == 3 ? "[x, y, z]" : "a list of numbers");
  return std::nullopt;
}

Engine::Vector3 ReadVector(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

std::optional<std::string> CheckOnlyKeys(const json& step, std::initializer_list<const char*> keys) {
  for (auto& [key, value] : step.items()) {
    // The step's time sits beside its own key, so it is accepted without being in each caller's
    // list.
    if (key == "at") continue;
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      return "unknown key \"" + key + "\"";
  }
  return std::nullopt;
}

std::optional<std::string> CheckObjectName(const json& step, const char* key) {
  // Indexing a const json cannot add a missing key, so the caller must be sure the key is present.
  if (!step[key].is_string() || step[key].get<std::string>().empty()) return "expects an object name or alias";
  return std::nullopt;
}

}  // namespace

ORVIK_SCENARIO_STEP(Spawn) {
  StepKind k;
  k.key = "spawn";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = CheckOnlyKeys(step, {"spawn", "position", "rotation", "name"})) return e;
    if (!step["spawn"].is_string()) return "expects a template name";
    if (auto e = CheckVector(step, "position", 3)) return e;
    if (auto e = CheckVector(step, "rotation", 3)) return e;
    if (step.contains("name") && !step["name"].is_string()) return "\"name\" must be a string";
    // Comes after the string check because get<std::string>() throws on any other type.
    if (auto e = Engine::Templates::Validate(step["spawn"].get<std::string>())) return "template: " + *e;
    return std::nullopt;
  };
  k.run = [](StepContext& c) {
    const Engine::Vector3 pos = c.step.contains("position") ? ReadVector(c.step["position"]) : Engine::Vector3(0);
    const Engine::Quaternion rot =
        c.step.contains("rotation") ? Engine::Euler(ReadVector(c.step["rotation"])) : Engine::IdentityRotation();
    // The result may be null, hence the test of o before each later use.
    Engine::GameObject* o = Engine::Templates::Instantiate(c.value.get<std::string>(), nullptr, pos, rot);
    // Items turn to their creation heading when they wake; a scripted rotation still wins.
    if (o && c.step.contains("rotation")) o->transform().SetRotation(rot);
    if (o && c.step.contains("name")) {
      c.runner.SetAlias(c.step["name"].get<std::string>(), o);
    }
  };
  return k;
}

ORVIK_SCENARIO_STEP(Destroy) {
  StepKind k;
  k.key = "destroy";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = CheckOnlyKeys(step, {"destroy"})) return e;
    return CheckObjectName(step, "destroy");
  };
  k.run = [](StepContext& c) {
    const std::string name = c.value.get<std::string>();
    if (auto* o = c.runner.FindObject(name)) {
      Engine::World::Destroy(o);
    } else {
      Engine::Log::Warningf("Scenario step {}: no object \"{}\" to destroy", c.index, name);
    }
  };
  return k;
}

ORVIK_SCENARIO_STEP(TimeScale) {
  StepKind k;
  k.key = "timescale";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = CheckOnlyKeys(step, {"timescale"})) return e;
    // The type test must come first, as get<double>() throws on a string. Both ends are allowed: 0
    // and 100 pass, -0.5 and 100.5 do not.
    if (!step["timescale"].is_number() || step["timescale"].get<double>() < 0 || step["timescale"].get<double>() > 100)
      return "expects a time scale from 0 to 100";
    return std::nullopt;
  };
  // Sets the engine's shared time scale and does not restore it, so the value outlasts this step.
  k.run = [](StepContext& c) { Engine::Time::timeScale = c.value.get<float>(); };
  return k;
}

ORVIK_SCENARIO_STEP(Dump) {
  StepKind k;
  k.key = "dump";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = CheckOnlyKeys(step, {"dump"})) return e;
    return ScenarioRunner::CheckOutputName(step["dump"]);
  };
  k.run = [](StepContext& c) {
    json d = Engine::DumpWorld();
    d["gameTime"] = Engine::Time::time();
    // The stream is a temporary, so the file is flushed and closed when this statement ends.
    std::ofstream(c.outDir / c.value.get<std::string>()) << d.dump(2) << '\n';
  };
  return k;
}

}  // namespace Orvik::App
