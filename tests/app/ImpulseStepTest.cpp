#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using Json = nlohmann::json;

std::optional<std::string> Check(const char* text) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("impulse");
  EXPECT_NE(kind, nullptr);
  if (!kind) return "missing";
  return kind->validate(Json::parse(text));
}

TEST(ImpulseStep, ValidatesObjectAndValue) {
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"object": "d1", "value": [0, 5, 0]}})"), std::nullopt);
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"value": [0, 5, 0]}})"),
            "impulse needs \"object\" (an object name or alias)");
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"object": 4, "value": [0, 5, 0]}})"),
            "impulse \"object\" must be an object name or alias");
  for (const char* bad : {R"({"impulse": {"object": "d1"}})", R"({"impulse": {"object": "d1", "value": [0, 5]}})",
                          R"({"impulse": {"object": "d1", "value": [0, "up", 0]}})"})
    EXPECT_EQ(Check(bad), "impulse \"value\" must be [x, y, z] in N*s") << bad;
  EXPECT_EQ(Check(R"({"impulse": [0, 5, 0]})"), "impulse must be an object {\"object\": name, \"value\": [x, y, z]}");
}

TEST(ImpulseStep, PushesTheBodyOfTheNamedObject) {
  Engine::World::Get().Reset();
  Engine::GameObject* ball = Engine::GameObject::Create("Ball");
  ball->transform().SetPosition(Engine::Vector3(0, 10, 0));
  ball->AddComponent<Engine::SphereCollider>();
  auto* rb = ball->AddComponent<Engine::RigidBody>();
  rb->SetMass(2.0f);
  Orvik::App::ScenarioRunner runner;
  runner.SetAlias("d1", ball);
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("impulse");
  ASSERT_NE(kind, nullptr);
  auto run = [&](const char* text) {
    const Json step = Json::parse(text);
    Orvik::App::StepContext ctx{step.at("impulse"), step, 3, runner, {}};
    kind->run(ctx);
  };
  run(R"({"at": 0, "impulse": {"object": "d1", "value": [0, 5, 0]}})");
  EXPECT_NEAR(rb->velocity().y, 2.5f, 1e-5f);

  Engine::LogCapture log;
  run(R"({"at": 0, "impulse": {"object": "nobody", "value": [0, 5, 0]}})");
  EXPECT_TRUE(log.Contains("Scenario step 3: impulse: no object 'nobody'"));
  EXPECT_NEAR(rb->velocity().y, 2.5f, 1e-5f);
  Engine::World::Get().Reset();
}

}  // namespace
