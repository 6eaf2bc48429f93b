#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/TempAssets.h"
#include "engine/core/Templates.h"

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

// The whole road: a template with a body and a collider, a scene floor, the impulse step.
TEST(ImpulseStep, ScenarioKicksASpawnedBodyUp) {
  Engine::Templates::ClearCache();
  TestSupport::TempAssets assets;
  assets.Write("templates/ball.json", R"({"name": "Ball", "components": [
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "RigidBody", "mass": 2}]})");
  assets.Write("scenes/Test.json", R"({"name": "Test", "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
  const auto file = assets.root() / "scenario.json";
  std::ofstream(file) << R"({"scene": "Test", "duration": 1.0, "steps": [
      {"at": 0.0, "spawn": "ball", "position": [0, 0.25, 0], "name": "b"},
      {"at": 0.5, "impulse": {"object": "b", "value": [0, 10, 0]}},
      {"at": 0.6, "dump": "state.json"}]})";
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = file;
  o.outDir = assets.root() / "out";
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  const Json dump = Json::parse(std::ifstream(o.outDir / "state.json"));
  bool found = false;
  for (auto& obj : dump["objects"]) {
    if (obj["name"] != "Ball") continue;
    found = true;
    // Resting on the floor until 0.5 s, then 5 m/s up: about 0.4 m higher a tenth later.
    EXPECT_GT(obj["position"][1].get<double>(), 0.55);
    EXPECT_LT(obj["position"][1].get<double>(), 0.8);
  }
  EXPECT_TRUE(found);
  Engine::Templates::ClearCache();
}

}  // namespace
