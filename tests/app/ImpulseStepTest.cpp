/*
 * Checks the "impulse" scenario step at three depths: its validation messages, a direct run
 * against bodies in the world, and a whole scenario played through ScenarioRunner::Run. The direct
 * runs build a StepContext by hand and read velocities right after the step, so the push can be
 * measured without gravity or contacts mixed in. The full run writes its own template, scene and
 * scenario to temporary assets and reads the result from the dumped state. World, time scale and
 * template cache are global, so the tests that change them put them back at their end.
 */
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
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/core/Time.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace {

using Json = nlohmann::json;

// Takes the whole step, "at" included, and returns nullopt when it is accepted or the error text
// when it is not.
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
  // A missing value, one with too few numbers and one with a string among them all get the same
  // message.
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
  // With 2 kg, the 5 N*s push below gives 5 / 2 = 2.5 m/s.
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
  // The world is not stepped after the push, so the velocity must change within the step itself
  // and gravity has had no time to alter it.
  EXPECT_NEAR(rb->velocity().y, 2.5f, 1e-5f);

  Engine::LogCapture log;
  run(R"({"at": 0, "impulse": {"object": "nobody", "value": [0, 5, 0]}})");
  EXPECT_TRUE(log.Contains("Scenario step 3: impulse: no object 'nobody'"));
  // Still the speed from the first push: a name that is not found must not fall back to the last
  // body or to another one.
  EXPECT_NEAR(rb->velocity().y, 2.5f, 1e-5f);
  Engine::World::Get().Reset();
}

// A push on a doll goes to its bones, never to its walking root (1 kg, no gravity, nothing
// slows it): ten pushes of 30 N*s used to send the root, and the standing doll with it, 63 km
// away in 20 s. Named as the doll, its walking root or one bone, the doll stays in the room.
TEST(ImpulseStep, PushesOnADollMoveItsBonesNotItsWalkingRoot) {
  // "d1" is found through the alias set below. The other two have no alias and are found by object
  // name.
  for (const char* target : {"d1", "Root", "Chest"}) {
    SCOPED_TRACE(target);
    Engine::World::Get().Reset();
    // Game time runs 1.5 times as fast as the frames: 80 frames of 1/60 s are 1.33 s, which makes
    // 2 s of game time after each push.
    Engine::Time::timeScale = 1.5f;
    Engine::GameObject* floor = Engine::GameObject::Create("Floor");
    floor->SetLayer(6);
    // The box is 1 m thick and centred half a metre down, so its top lies at y = 0.
    floor->transform().SetPosition(Engine::Vector3(0, -0.5f, 0));
    floor->AddComponent<Engine::BoxCollider>()->SetSize(Engine::Vector3(200, 1, 200));
    Engine::GameObject* doll = Engine::Templates::Instantiate("capsule_doll");
    ASSERT_NE(doll, nullptr);
    auto* ragdoll = doll->GetComponent<Engine::RagdollAnimator>();
    Orvik::App::ScenarioRunner runner;
    runner.SetAlias("d1", doll);
    const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("impulse");
    const Json step = {{"at", 0}, {"impulse", {{"object", target}, {"value", {30, 0, 0}}}}};
    Orvik::App::StepContext ctx{step.at("impulse"), step, 0, runner, {}};
    Engine::World::Get().Step(1.0f / 60.0f);
    // Sums mass times velocity along x over the bones. An impulse changes this total by its own
    // size however it is shared out, so a push of 30 N*s must add 30 whether it lands on one bone
    // or several.
    auto momentum = [&] {
      float p = 0;
      for (const auto& b : ragdoll->allBones()) p += b.body->mass() * b.body->velocity().x;
      return p;
    };
    for (int push = 0; push < 10; ++push) {
      // Taken anew for each push, because the frames in between let contacts with the floor change
      // the momentum.
      const float before = momentum();
      kind->run(ctx);
      EXPECT_NEAR(momentum() - before, 30.0f, 0.01f) << "the whole push reaches the bones";
      for (int frame = 0; frame < 80; ++frame) Engine::World::Get().Step(1.0f / 60.0f);  // 2 s each
    }
    ASSERT_TRUE(ragdoll->walkingRoot());
    // Compared exactly, not within a tolerance: even a small speed on the root would carry it on,
    // as nothing slows it.
    EXPECT_EQ(ragdoll->walkingRoot()->velocity(), Engine::Vector3(0));
    EXPECT_LT(std::abs(ragdoll->walkingRoot()->position().x), 5.0f);
    for (const auto& b : ragdoll->allBones()) {
      EXPECT_TRUE(Engine::IsFinite(b.body->position()));
      EXPECT_LT(glm::length(b.body->position()), 20.0f) << b.object->name();
    }
  }
  // The scale is global and would speed up every later test in this process.
  Engine::Time::timeScale = 1.0f;
  Engine::World::Get().Reset();
}

// The whole road: a template with a body and a collider, a scene floor, the impulse step.
TEST(ImpulseStep, ScenarioKicksASpawnedBodyUp) {
  // Templates are cached by the process. Clearing here makes "ball" load from the temporary
  // assets, and clearing at the end keeps it from outliving them.
  Engine::Templates::ClearCache();
  TestSupport::TempAssets assets;
  assets.Write("templates/ball.json", R"({"name": "Ball", "components": [
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "RigidBody", "mass": 2}]})");
  assets.Write("scenes/Test.json", R"({"name": "Test", "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
  const auto file = assets.root() / "scenario.json";
  // The ball's radius is 0.25 and the floor's top is at 0, so a spawn height of 0.25 puts it down
  // already resting.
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
    // The dump lists the template's name, "Ball"; the "b" given at the spawn is what the impulse
    // step looks it up by.
    if (obj["name"] != "Ball") continue;
    found = true;
    // Resting on the floor until 0.5 s, then 5 m/s up: about 0.4 m higher a tenth later.
    EXPECT_GT(obj["position"][1].get<double>(), 0.55);
    // A kick of 10 N*s on 2 kg gives the 5 m/s, and 0.25 at rest plus about 0.4 is about 0.65. A
    // ball that was not kicked stays at 0.25, well under the lower bound.
    EXPECT_LT(obj["position"][1].get<double>(), 0.8);
  }
  // Without this a dump with no ball in it would pass, since the loop would then check nothing.
  EXPECT_TRUE(found);
  Engine::Templates::ClearCache();
}

}  // namespace
