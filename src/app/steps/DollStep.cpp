// {"at": 4, "doll": {"object": "d1", "kill": true}}: game-side actions on a doll (its
// RagdollController, on the object named or aliased, or above or below it). "kill": dies as
// the damage model kills it (SetDead); "hp": {"part": "UpperArm_L", "value": 40} sets the bone
// HP of the part on that bone, as a wound that leaves it there would.
#include <cmath>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace {

using Json = nlohmann::json;
using Orvik::Controller::RagdollController;

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("doll");
  if (!v.is_object() || !v.contains("object") || !v["object"].is_string() || v["object"].get<std::string>().empty())
    return "doll needs {\"object\": name, and one of \"kill\", \"hp\"}";
  int actions = 0;
  for (auto& [key, value] : v.items()) {
    if (key == "object") continue;
    ++actions;
    if (key == "kill") {
      if (!value.is_boolean() || !value.get<bool>()) return "doll \"kill\" must be true";
    } else if (key == "hp") {
      if (!value.is_object() || !value.contains("part") || !value["part"].is_string() || !value.contains("value") ||
          !value["value"].is_number() || !std::isfinite(value["value"].get<double>()))
        return "doll \"hp\" must be {\"part\": bone name, \"value\": bone HP}";
    } else {
      return "doll: unknown action \"" + key + "\"";
    }
  }
  if (actions != 1) return "doll takes exactly one action";
  return std::nullopt;
}

RagdollController* FindDoll(Engine::GameObject* o) {
  if (!o) return nullptr;
  if (auto* c = o->GetComponentInParent<RagdollController>()) return c;
  return o->GetComponentInChildren<RagdollController>(false);
}

void Run(Orvik::App::StepContext& ctx) {
  const std::string name = ctx.value["object"].get<std::string>();
  RagdollController* doll = FindDoll(ctx.runner.FindObject(name));
  if (!doll) {
    Engine::Log::Warningf("Scenario step {}: doll: no doll '{}'", ctx.index, name);
    return;
  }
  if (ctx.value.contains("kill")) {
    doll->SetDead();
    return;
  }
  const std::string part = ctx.value["hp"]["part"].get<std::string>();
  const std::string id = doll->GetRagdollId() + "_" + part;
  auto* attach = Orvik::Helper::RagdollAttachBone::GetByID(id);
  if (!attach) {
    Engine::Log::Warningf("Scenario step {}: doll: '{}' has no part on bone '{}'", ctx.index, name, part);
    return;
  }
  attach->hp_path = ctx.value["hp"]["value"].get<float>();
}

}  // namespace

ORVIK_SCENARIO_STEP(Doll) { return ::Orvik::App::StepKind{"doll", Validate, Run}; }
