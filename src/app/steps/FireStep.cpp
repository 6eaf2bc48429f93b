// {"at": 1.0, "fire": {"object": "gun", "aim": [0, 1.2, 2], "trigger": "once"}}: a steady hand on
// the firearm named or aliased "gun": with "aim" it is held still (no gravity, no drift) and
// turned to look at that point (or at an object: "aim": "d1/Body/Pelvis"); "trigger" is "once"
// (one shot, as a tap), "hold" (automatic fire on, as a held fire finger), "release" (off) or
// "auto_aim" (the action bar's toggle). Either key may come alone.
#include <optional>
#include <string>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "items/DraggerItem.h"
#include "items/ProjectilesAction.h"

namespace {

using Json = nlohmann::json;

bool IsPoint(const Json& v) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const auto& x : v)
    if (!x.is_number()) return false;
  return true;
}

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("fire");
  if (!v.is_object()) return "fire must be {\"object\": name, \"aim\": [x, y, z] or name, \"trigger\": kind}";
  for (const auto& [key, _] : v.items())
    if (key != "object" && key != "aim" && key != "trigger") return "fire: unknown key \"" + key + "\"";
  if (!v.contains("object") || !v["object"].is_string()) return "fire needs \"object\" (a firearm's name or alias)";
  if (v.contains("aim") && !IsPoint(v["aim"]) && !v["aim"].is_string())
    return "fire \"aim\" must be [x, y, z] or an object name";
  if (v.contains("trigger")) {
    const Json& t = v["trigger"];
    if (!t.is_string() || (t != "once" && t != "hold" && t != "release" && t != "auto_aim"))
      return "fire \"trigger\" must be one of once, hold, release, auto_aim";
  }
  if (!v.contains("aim") && !v.contains("trigger")) return "fire needs \"aim\" or \"trigger\"";
  return std::nullopt;
}

void Run(Orvik::App::StepContext& ctx) {
  const std::string name = ctx.value["object"].get<std::string>();
  Engine::GameObject* object = ctx.runner.FindObject(name);
  auto* gun = object ? object->GetComponentInChildren<Orvik::Action::ProjectilesAction>(true) : nullptr;
  if (!gun) {
    Engine::Log::Warningf("Scenario step {}: fire: no firearm '{}'", ctx.index, name);
    return;
  }
  auto* item = gun->draggerItem.Get();
  if (ctx.value.contains("aim")) {
    std::optional<Engine::Vector3> aim;
    const Json& a = ctx.value["aim"];
    if (a.is_string()) {
      if (Engine::GameObject* t = ctx.runner.FindObject(a.get<std::string>())) aim = t->transform().position();
      else Engine::Log::Warningf("Scenario step {}: fire: no aim object '{}'", ctx.index, a.get<std::string>());
    } else {
      aim = Engine::Vector3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    }
    if (aim && item) {
      if (Engine::RigidBody* body = item->GetRigidbody()) {
        body->SetUseGravity(false);
        body->SetVelocity(Engine::Vector3(0));
        body->SetAngularVelocity(Engine::Vector3(0));
        body->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
      }
      item->ForceLookUp(*aim);
      gun->SetPositionToShoot(*aim);
    }
  }
  if (!ctx.value.contains("trigger")) return;
  const std::string t = ctx.value["trigger"].get<std::string>();
  if (t == "once") gun->ShootOnce(0);
  else if (t == "hold") gun->IsAutoFire = true;
  else if (t == "release") gun->IsAutoFire = false;
  else gun->SetAutoAim();
}

}  // namespace

ORVIK_SCENARIO_STEP(Fire) { return ::Orvik::App::StepKind{"fire", Validate, Run}; }
