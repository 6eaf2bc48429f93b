// {"at": 4, "doll": {"object": "d1", "kill": true}}: game-side actions on a doll (its
// RagdollController, on the object named or aliased, or above or below it):
//   "kill": true                                   dies as the damage model kills it (SetDead);
//   "hp": {"part": "UpperArm_L", "value": 40}      the part on that bone is left at that bone HP;
//   "hit": {"part": "Head", "strength": 0.5}       the part's voxel model is struck at the middle
//       of its front, into it, and pieces crumble off as a shot or blade breaks them (strengths
//       up to the model's minCollisionMag, 0.35 by default, do nothing).
#include <cmath>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"
#include "destruction/VoxelObject.h"

namespace {

using Json = nlohmann::json;
using Orvik::Controller::RagdollController;

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("doll");
  if (!v.is_object() || !v.contains("object") || !v["object"].is_string() || v["object"].get<std::string>().empty())
    return "doll needs {\"object\": name, and one of \"kill\", \"hp\", \"hit\"}";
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
    } else if (key == "hit") {
      if (!value.is_object() || !value.contains("part") || !value["part"].is_string() || !value.contains("strength") ||
          !value["strength"].is_number() || !(value["strength"].get<double>() > 0) ||
          !std::isfinite(value["strength"].get<double>()))
        return "doll \"hit\" must be {\"part\": bone name, \"strength\": a positive number}";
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
  const Json& action = ctx.value.contains("hp") ? ctx.value["hp"] : ctx.value["hit"];
  const std::string part = action["part"].get<std::string>();
  auto* attach = Orvik::Helper::RagdollAttachBone::GetByID(doll->GetRagdollId() + "_" + part);
  if (!attach) {
    Engine::Log::Warningf("Scenario step {}: doll: '{}' has no part on bone '{}'", ctx.index, name, part);
    return;
  }
  if (ctx.value.contains("hp")) {
    attach->hp_path = action["value"].get<float>();
    return;
  }
  auto* model = attach->target ? attach->target->GetComponentInChildren<VoxelDestruction::VoxelObject>(true) : nullptr;
  if (!model) {
    Engine::Log::Warningf("Scenario step {}: doll: the part on '{}' has no voxel model", ctx.index, part);
    return;
  }
  // The part's front face is a few cells in front of its centre; the hit travels into it.
  const Engine::Vector3 forward = attach->transform().rotation() * Engine::Vector3(0, 0, 1);
  const Engine::Vector3 point = attach->target->transform().position() + forward * 0.1f;
  model->AddDestruction(action["strength"].get<float>(), point, -forward);
}

}  // namespace

ORVIK_SCENARIO_STEP(Doll) { return ::Orvik::App::StepKind{"doll", Validate, Run}; }
