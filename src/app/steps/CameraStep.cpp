// {"at": 1, "camera": {"position": [x, y, z], "lookAt": [x, y, z]}}: places the main camera
// (the object named "Main Camera"), looking at a point, so a scenario frames what it shows.
#include <cmath>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

using Json = nlohmann::json;

// Checks a camera step and then applies it. Validate either returns an error text or nothing, and
// Run reads the arrays with no checks of its own, so it relies on Validate having accepted the
// same step. Both get their vectors through Read, which needs an array of three numbers.
bool IsVector(const Json& v) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const Json& x : v)
    if (!x.is_number() || !std::isfinite(x.get<double>())) return false;
  return true;
}

Engine::Vector3 Read(const Json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("camera");
  if (!v.is_object() || !v.contains("position") || !v.contains("lookAt"))
    return "camera needs {\"position\": [x, y, z], \"lookAt\": [x, y, z]}";
  for (auto& [key, value] : v.items()) {
    if (key != "position" && key != "lookAt") return "camera: unknown key \"" + key + "\"";
    if (!IsVector(value)) return "camera \"" + key + "\" must be [x, y, z]";
  }
  const Engine::Vector3 d = Read(v["lookAt"]) - Read(v["position"]);
  // Run normalises this difference, which needs a length clearly above zero: [0, 1, 0] and [0, 1,
  // 0.0005] are 0.0005 apart and are refused.
  if (glm::length(d) < 1e-3f) return "camera \"lookAt\" must differ from \"position\"";
  return std::nullopt;
}

void Run(Orvik::App::StepContext& ctx) {
  Engine::GameObject* camera = ctx.runner.FindObject("Main Camera");
  if (!camera) {
    Engine::Log::Warningf("Scenario step {}: camera: no 'Main Camera' in the scene", ctx.index);
    return;
  }
  const Engine::Vector3 at = Read(ctx.value["position"]);
  // From [0, 1, -4] to [0, 1, 0] the difference (0, 0, 4) becomes (0, 0, 1).
  const Engine::Vector3 forward = glm::normalize(Read(ctx.value["lookAt"]) - at);
  camera->transform().SetPositionAndRotation(at, Engine::LookRotation(forward));
}

}  // namespace

ORVIK_SCENARIO_STEP(Camera) { return ::Orvik::App::StepKind{"camera", Validate, Run}; }
