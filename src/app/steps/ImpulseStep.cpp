// {"at": 3.0, "impulse": {"object": "d1", "value": [0, 5, 0]}}: an impulse (N*s) on the object
// named or aliased "d1": on its own body when it has one that takes forces (a crate, one bone
// of a doll); on a doll as a whole (the doll, its animator's object or its walking root named)
// every bone gets the same share of the push; else on the first body below it that takes
// forces. A doll's walking root is never pushed: only the walk moves it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace {

using Json = nlohmann::json;

std::optional<Engine::Vector3> ReadVector(const Json& v) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  Engine::Vector3 out(0);
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    out[i] = v[i].get<float>();
    if (!std::isfinite(out[i])) return std::nullopt;
  }
  return out;
}

std::optional<std::string> Validate(const Json& step) {
  if (!step.is_object() || !step.contains("impulse")) return "impulse step has no \"impulse\" value";
  const Json& v = step.at("impulse");
  if (!v.is_object()) return "impulse must be an object {\"object\": name, \"value\": [x, y, z]}";
  if (!v.contains("object")) return "impulse needs \"object\" (an object name or alias)";
  if (!v["object"].is_string() || v["object"].get<std::string>().empty())
    return "impulse \"object\" must be an object name or alias";
  if (!v.contains("value") || !ReadVector(v["value"])) return "impulse \"value\" must be [x, y, z] in N*s";
  return std::nullopt;
}

void Run(Orvik::App::StepContext& ctx) {
  const std::string name = ctx.value["object"].get<std::string>();
  const Engine::Vector3 impulse = *ReadVector(ctx.value["value"]);
  Engine::GameObject* object = ctx.runner.FindObject(name);
  if (!object) {
    Engine::Log::Warningf("Scenario step {}: impulse: no object '{}'", ctx.index, name);
    return;
  }
  Engine::RigidBody* body = object->GetComponent<Engine::RigidBody>();
  if (body && !body->ignoresForces()) {
    body->AddForce(impulse, Engine::ForceMode::Impulse);
    return;
  }
  auto* doll = object->GetComponentInParent<Engine::RagdollAnimator>();
  if (!doll) doll = object->GetComponentInChildren<Engine::RagdollAnimator>(false);
  if (doll) {
    doll->AddImpulse(impulse);
    return;
  }
  std::vector<Engine::RigidBody*> below;
  object->GetComponentsInChildren(below, false);
  auto it = std::find_if(below.begin(), below.end(), [](Engine::RigidBody* b) { return !b->ignoresForces(); });
  if (it == below.end()) {
    Engine::Log::Warningf("Scenario step {}: impulse: '{}' has no rigid body", ctx.index, name);
    return;
  }
  (*it)->AddForce(impulse, Engine::ForceMode::Impulse);
}

}  // namespace

ORVIK_SCENARIO_STEP(Impulse) { return ::Orvik::App::StepKind{"impulse", Validate, Run}; }
