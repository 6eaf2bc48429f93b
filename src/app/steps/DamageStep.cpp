// {"at": 2, "damage": {"object": "d1", "part": "LowerArm_L", "kind": "flame", "value": 0, "perSec": 8}}:
// a hit on one part of a doll through its damage receiver, as a weapon delivers it:
//   "flame" / "acid"   the part catches the status (the sandbox's status material), loses
//                      "value" HP at once and "perSec" at every drain tick;
//   "arrow"            a piercing hit of "value" with "force" (default 1) along "direction"
//                      (default into the part's front), "fall" knocks the doll over;
//   "explosion"        a blast of "value" with "force" (default 1) from "direction" away;
//   "machine"          a grinding hit of "value" along "direction".
#include <cmath>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "common/EffectType.h"
#include "common/SandboxScene.h"
#include "common/vDamage.h"
#include "engine/core/Log.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace {

using Json = nlohmann::json;
using Orvik::Action::Receiver::ActionRagdollDamageReciver;
using Orvik::Controller::RagdollController;

// Turns a scripted hit into a call on a doll's damage receiver. Validate settles the shape of the
// step and limits the kind to this list; Run then finds the doll, its receiver and the limb, fills
// one vDamage and picks the receiver method by kind. Each lookup that fails logs a warning and
// ends the step before any damage is sent. A kind added here also needs a branch in Run, or it
// falls into the last one and is handled as "machine".
const char* const kKinds[] = {"flame", "acid", "arrow", "explosion", "machine"};

// An absent key counts as valid because Run has a default for it.
bool IsNumber(const Json& v, const char* key) {
  return !v.contains(key) || (v[key].is_number() && std::isfinite(v[key].get<double>()));
}

// Serves as both check and reader: Validate only tests whether there is a result, and Run
// dereferences it on the strength of that test.
std::optional<Engine::Vector3> ReadVector(const Json& v) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  Engine::Vector3 out(0);
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) return std::nullopt;
    out[i] = v[i].get<float>();
  }
  return out;
}

std::optional<std::string> Validate(const Json& step) {
  const Json& v = step.at("damage");
  if (!v.is_object() || !v.contains("object") || !v["object"].is_string() || !v.contains("part") ||
      !v["part"].is_string() || !v.contains("kind") || !v["kind"].is_string())
    return "damage needs {\"object\": name, \"part\": bone name, \"kind\": flame, acid, arrow, explosion or machine}";
  const std::string kind = v["kind"].get<std::string>();
  bool known = false;
  for (const char* k : kKinds) known = known || kind == k;
  if (!known) return "damage: unknown kind \"" + kind + "\"";
  for (const char* key : {"value", "perSec", "force"})
    if (!IsNumber(v, key)) return std::string("damage \"") + key + "\" must be a number";
  if (v.contains("fall") && !v["fall"].is_boolean()) return "damage \"fall\" must be true or false";
  if (v.contains("direction") && !ReadVector(v["direction"])) return "damage \"direction\" must be [x, y, z]";
  return std::nullopt;
}

// Looks upwards first, so naming a bone inside a doll leads to the doll that owns it; the search
// below covers a parent object that holds the doll.
RagdollController* FindDoll(Engine::GameObject* o) {
  if (!o) return nullptr;
  if (auto* c = o->GetComponentInParent<RagdollController>()) return c;
  return o->GetComponentInChildren<RagdollController>(false);
}

void Run(Orvik::App::StepContext& ctx) {
  const Json& v = ctx.value;
  const std::string name = v["object"].get<std::string>(), part = v["part"].get<std::string>();
  RagdollController* doll = FindDoll(ctx.runner.FindObject(name));
  // Searches from the doll's own object, not the named one, which may be a single bone. A missing
  // doll also gives null here, so one warning covers both cases.
  auto* receiver = doll ? doll->gameObject()->GetComponentInChildren<ActionRagdollDamageReciver>(true) : nullptr;
  if (!receiver) {
    Engine::Log::Warningf("Scenario step {}: damage: no doll with a damage receiver '{}'", ctx.index, name);
    return;
  }
  // Bones are looked up by doll id and bone name joined: id "7" and part "Head" give "7_Head".
  auto* attach = Orvik::Helper::RagdollAttachBone::GetByID(doll->GetRagdollId() + "_" + part);
  // The contact reporter is read from the attach bone's parent, so a bone without a parent yields
  // no limb.
  auto* limb = attach && attach->gameObject()->parent()
                   ? attach->gameObject()->parent()->GetComponent<Engine::LimbContactReporter>()
                   : nullptr;
  if (!limb) {
    Engine::Log::Warningf("Scenario step {}: damage: '{}' has no limb '{}'", ctx.index, name, part);
    return;
  }
  const std::string kind = v["kind"].get<std::string>();
  const Engine::Vector3 at = limb->transform().position();
  const Engine::Vector3 front = attach->transform().rotation() * Engine::Vector3(0, 0, 1);
  Engine::Vector3 direction = v.contains("direction") ? *ReadVector(v["direction"]) : -front;
  // A zero vector is left alone, since normalising it would divide by zero; [0, 3, 0] becomes (0,
  // 1, 0).
  if (glm::length(direction) > 1e-5f) direction = glm::normalize(direction);

  Orvik::Action::vDamage damage;
  damage.damageValue = v.value("value", 10.0f);
  damage.damageValuePerSec = v.value("perSec", 5.0f);
  damage.hitPosition = at;
  // Puts the sender one unit back along the hit: at (0, 1, 0) with direction (0, 0, -1) it stands
  // at (0, 1, 1). The arrow and explosion calls take no direction argument, so this position is
  // what carries it to them.
  damage.posSender = at - direction;
  const float force = v.value("force", 1.0f);
  using Orvik::Data::Projectiles_Type;
  if (kind == "flame" || kind == "acid") {
    const bool flame = kind == "flame";
    Engine::MaterialPtr m = Orvik::Utils::SandboxScene::StatusMaterial(flame ? Projectiles_Type::Flame : Projectiles_Type::Acid);
    // Checked before the receiver is called, so a scene without the status material leaves the
    // doll unharmed.
    if (!m) {
      Engine::Log::Warningf("Scenario step {}: damage: the sandbox has no {} material", ctx.index, kind);
      return;
    }
    const int type = static_cast<int>(flame ? Orvik::Helper::Effect_Type::Flame : Orvik::Helper::Effect_Type::Acid);
    if (flame)
      receiver->RagdAnim_OnReciveDamageFlame(*limb, damage, m, type);
    else
      receiver->RagdAnim_OnReciveDamageAcid(*limb, damage, m, type);
  } else if (kind == "arrow") {
    receiver->RagdAnim_OnReciveDamageArrow(*limb, damage, force, 1, v.value("fall", false));
  } else if (kind == "explosion") {
    receiver->RagdAnim_OnReciveDamageExplosive(*limb, damage, force, 1);
  } else {
    // Only "machine" gets here, as Validate refuses unknown kinds. This call takes the direction
    // itself as well as the sender's position.
    receiver->RagdAnim_OnReviceDamageMachine(*limb, damage, force, direction, false);
  }
}

}  // namespace

ORVIK_SCENARIO_STEP(Damage) { return ::Orvik::App::StepKind{"damage", Validate, Run}; }
