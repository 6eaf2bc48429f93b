/*
 * Checks that the "ragdoll" scenario step accepts exactly one action and that each action reaches
 * the RagdollAnimator of the doll it names. Validation is called on bare JSON, and the runs go
 * through a StepContext built by hand on a real doll template. The actions are run one after
 * another on the same doll, so each check depends on the state the previous one left. The shared
 * world is reset before and after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace {

using Json = nlohmann::json;

// Returns nullopt for an accepted step and the error text for a refused one.
std::optional<std::string> Check(const char* text) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("ragdoll");
  EXPECT_NE(kind, nullptr);
  if (!kind) return "missing";
  return kind->validate(Json::parse(text));
}

TEST(RagdollStep, ValidatesOneAction) {
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "freeFall": true}})"), std::nullopt);
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "getUp": 4}})"), std::nullopt);
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "walk": [0, 0, 2]}})"), std::nullopt);
  EXPECT_EQ(Check(R"({"ragdoll": {"freeFall": true}})"),
            "ragdoll needs {\"object\": name, and one of \"freeFall\", \"getUp\", \"walk\"}");
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1"}})"), "ragdoll takes exactly one action");
  // Both actions are valid alone, so only the rule of one action per step can refuse them.
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "freeFall": true, "getUp": 4}})"), "ragdoll takes exactly one action");
  // Zero is the edge of the range: the time to get up must be greater than it.
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "getUp": 0}})"), "ragdoll \"getUp\" must be a positive number of seconds");
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "walk": [0, 2]}})"), "ragdoll \"walk\" must be [x, y, z] in m/s");
  EXPECT_EQ(Check(R"({"ragdoll": {"object": "d1", "fly": 1}})"), "ragdoll: unknown action \"fly\"");
}

TEST(RagdollStep, DrivesTheNamedDoll) {
  Engine::World::Get().Reset();
  Engine::GameObject* doll = Engine::Templates::Instantiate("capsule_doll");
  ASSERT_NE(doll, nullptr);
  Engine::World::Get().Step(0.02f);
  auto* r = doll->GetComponent<Engine::RagdollAnimator>();
  Orvik::App::ScenarioRunner runner;
  runner.SetAlias("d1", doll);
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("ragdoll");
  ASSERT_NE(kind, nullptr);
  auto run = [&](const char* text) {
    const Json step = Json::parse(text);
    Orvik::App::StepContext ctx{step.at("ragdoll"), step, 1, runner, {}};
    kind->run(ctx);
  };
  // Free fall comes first so that getting up has something to end: the next step must clear this
  // state as well as set its own.
  run(R"({"ragdoll": {"object": "d1", "freeFall": true}})");
  EXPECT_TRUE(r->isFreeFall());
  run(R"({"ragdoll": {"object": "d1", "getUp": 4}})");
  EXPECT_FALSE(r->isFreeFall());
  EXPECT_TRUE(r->isGettingUp());
  run(R"({"ragdoll": {"object": "d1", "walk": [0, 0, 2]}})");
  // No frame is simulated after the step, so this is the speed the step set on the walking root,
  // not one reached by moving.
  EXPECT_FLOAT_EQ(r->walkingRoot()->velocity().z, 2.0f);
  Engine::LogCapture log;
  run(R"({"ragdoll": {"object": "nobody", "freeFall": true}})");
  // Only part of the line is matched, so the step number in front of it is not checked here.
  EXPECT_TRUE(log.ContainsSubstring("ragdoll: no ragdoll on 'nobody'"));
  Engine::World::Get().Reset();
}

}  // namespace
