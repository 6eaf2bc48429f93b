// {"at": 2, "ragdoll": {"object": "d1", "freeFall": true}}: drives a doll's physical ragdoll
// animator from a scenario. Actions (one per step): "freeFall": bool; "getUp": seconds;
// "walk": [x, y, z] (the walking root's velocity, [0, 0, 0] stops).
#include <cmath>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace {

using Json = nlohmann::json;

// Checks and runs one action on a doll's ragdoll animator. Validate guarantees exactly one known
// action of the right type, and Run relies on that: it reads values unchecked and tests the
// actions one after another. A named object with no animator on it or below it gives a warning and
// nothing else.
bool IsVector(const Json& v) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const Json& x : v)
    if (!x.is_number() || !std::isfinite(x.get<double>())) return false;
  return true;
}

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("ragdoll");
  if (!v.is_object() || !v.contains("object") || !v["object"].is_string())
    return "ragdoll needs {\"object\": name, and one of \"freeFall\", \"getUp\", \"walk\"}";
  int actions = 0;
  for (auto& [key, value] : v.items()) {
    if (key == "object") continue;
    // Counts every key but "object": "freeFall" with "walk" makes 2 and "object" alone makes 0,
    // and both are refused after the loop.
    ++actions;
    if (key == "freeFall" && !value.is_boolean()) return "ragdoll \"freeFall\" must be true or false";
    if (key == "getUp" && (!value.is_number() || !(value.get<double>() > 0)))
      return "ragdoll \"getUp\" must be a positive number of seconds";
    if (key == "walk" && !IsVector(value)) return "ragdoll \"walk\" must be [x, y, z] in m/s";
    if (key != "freeFall" && key != "getUp" && key != "walk") return "ragdoll: unknown action \"" + key + "\"";
  }
  if (actions != 1) return "ragdoll takes exactly one action";
  return std::nullopt;
}

void Run(Orvik::App::StepContext& ctx) {
  const std::string name = ctx.value["object"].get<std::string>();
  Engine::GameObject* object = ctx.runner.FindObject(name);
  // Searches downwards only, so naming a bone beneath the animator does not find it.
  auto* r = object ? object->GetComponentInChildren<Engine::RagdollAnimator>(false) : nullptr;
  if (!r) {
    Engine::Log::Warningf("Scenario step {}: ragdoll: no ragdoll on '{}'", ctx.index, name);
    return;
  }
  if (ctx.value.contains("freeFall")) r->SetFreeFall(ctx.value["freeFall"].get<bool>());
  // ~0u has every bit set; the scripted seconds go in as the last argument.
  if (ctx.value.contains("getUp")) r->GetUpWithoutTurning(~0u, 1.0f, 0.8f, ctx.value["getUp"].get<float>());
  if (ctx.value.contains("walk")) {
    const Json& w = ctx.value["walk"];
    // Replaces the root's velocity instead of adding to it, which is why [0, 0, 0] stops the walk.
    // Without a walking root the action does nothing.
    if (Engine::RigidBody* root = r->walkingRoot())
      root->SetVelocity(Engine::Vector3(w[0].get<float>(), w[1].get<float>(), w[2].get<float>()));
  }
}

}  // namespace

ORVIK_SCENARIO_STEP(Ragdoll) { return ::Orvik::App::StepKind{"ragdoll", Validate, Run}; }
