/*
 * Checks the "doll" scenario step from both sides: which JSON its validation accepts or refuses,
 * and what running it does to a doll in the world. The step is looked up by name and called
 * directly, so no scenario file or scene is loaded. Validation gets only parsed JSON, while a run
 * needs a StepContext built by hand around a runner that knows the doll by an alias. The world is
 * shared by the whole process, so the run test empties it at both ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "ragdoll/RagdollController.h"

namespace {

using Json = nlohmann::json;

// An empty result means the step was accepted, otherwise it holds the error text. If the step kind
// is missing, the early return avoids a null call and "missing" matches none of the expected
// results.
std::optional<std::string> Check(const char* text) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("doll");
  EXPECT_NE(kind, nullptr);
  if (!kind) return "missing";
  return kind->validate(Json::parse(text));
}

TEST(DollStep, ValidatesOneActionWithItsValues) {
  for (const char* good : {R"({"doll": {"object": "d1", "kill": true}})",
                           R"({"doll": {"object": "d1", "hp": {"part": "Head", "value": 40}}})",
                           R"({"doll": {"object": "d1", "hit": {"part": "Chest", "strength": 0.5}}})"})
    EXPECT_EQ(Check(good), std::nullopt) << good;
  const std::pair<const char*, const char*> bad[] = {
      {R"({"doll": {"kill": true}})", "doll needs {\"object\": name, and one of \"kill\", \"hp\", \"hit\"}"},
      {R"({"doll": {"object": "d1"}})", "doll takes exactly one action"},
      {R"({"doll": {"object": "d1", "kill": true, "hp": {"part": "Head", "value": 1}}})", "doll takes exactly one action"},
      {R"({"doll": {"object": "d1", "kill": false}})", "doll \"kill\" must be true"},
      {R"({"doll": {"object": "d1", "hp": {"part": "Head"}}})", "doll \"hp\" must be {\"part\": bone name, \"value\": bone HP}"},
      {R"({"doll": {"object": "d1", "hit": {"part": "Head", "strength": 0}}})",
       "doll \"hit\" must be {\"part\": bone name, \"strength\": a positive number}"},
      {R"({"doll": {"object": "d1", "explode": true}})", "doll: unknown action \"explode\""},
  };
  // The optional is compared with the text itself, so a step wrongly accepted (nullopt) fails here
  // as well as one refused with other words.
  for (const auto& [text, message] : bad) EXPECT_EQ(Check(text), message) << text;
}

// A step naming no doll, or a bone the doll has no part on, says so and changes nothing.
TEST(DollStep, UnknownDollsAndPartsAreReported) {
  Engine::World::Get().Reset();
  Engine::GameObject* d = Engine::GameObject::Create("Doll");
  // Nothing but the controller is added, so the doll has no part on "Head" for the hit below to
  // find.
  auto* controller = d->AddComponent<Orvik::Controller::RagdollController>();
  Orvik::App::ScenarioRunner runner;
  runner.SetAlias("d1", d);
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("doll");
  ASSERT_NE(kind, nullptr);
  auto run = [&](const char* text) {
    const Json step = Json::parse(text);
    // The 2 is the step's index, which comes back in the log as "Scenario step 2".
    Orvik::App::StepContext ctx{step.at("doll"), step, 2, runner, {}};
    kind->run(ctx);
  };
  Engine::LogCapture log;
  run(R"({"doll": {"object": "nobody", "kill": true}})");
  EXPECT_TRUE(log.Contains("Scenario step 2: doll: no doll 'nobody'"));
  run(R"({"doll": {"object": "d1", "hit": {"part": "Head", "strength": 1}}})");
  EXPECT_TRUE(log.Contains("Scenario step 2: doll: 'd1' has no part on bone 'Head'"));
  // Checked before the kill below, since after it the flag could no longer show that the two
  // failed steps left this doll alone.
  EXPECT_FALSE(controller->is_dead);
  run(R"({"doll": {"object": "d1", "kill": true}})");
  EXPECT_TRUE(controller->is_dead);
  Engine::World::Get().Reset();
}

}  // namespace
