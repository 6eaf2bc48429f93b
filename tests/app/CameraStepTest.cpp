/*
 * Checks the "camera" scenario step in two stages: its validator, fed with JSON text, and then its
 * effect on the world. The run stage starts from an empty world, first without a camera and then
 * with one, so the order of the blocks matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using Json = nlohmann::json;

TEST(CameraStep, ValidatesAndPlacesTheMainCamera) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("camera");
  ASSERT_NE(kind, nullptr);
  // The validator returns no value for a good step and the message to show for a bad one.
  auto check = [&](const char* text) { return kind->validate(Json::parse(text)); };
  EXPECT_EQ(check(R"({"camera": {"position": [0, 1, -3], "lookAt": [0, 1, 0]}})"), std::nullopt);
  EXPECT_EQ(check(R"({"camera": {"position": [0, 1, -3]}})"),
            "camera needs {\"position\": [x, y, z], \"lookAt\": [x, y, z]}");
  EXPECT_EQ(check(R"({"camera": {"position": [0, 1], "lookAt": [0, 1, 0]}})"), "camera \"position\" must be [x, y, z]");
  EXPECT_EQ(check(R"({"camera": {"position": [0, 1, 0], "lookAt": [0, 1, 0]}})"),
            "camera \"lookAt\" must differ from \"position\"");
  // Position and lookAt are valid here, so only the extra key can cause the message.
  EXPECT_EQ(check(R"({"camera": {"position": [0, 1, 0], "lookAt": [0, 1, 1], "fov": 3}})"),
            "camera: unknown key \"fov\"");

  // Clears objects left by earlier tests; a leftover 'Main Camera' would defeat the missing-camera
  // case below.
  Engine::World::Get().Reset();
  Orvik::App::ScenarioRunner runner;
  auto run = [&](const char* text) {
    const Json step = Json::parse(text);
    Orvik::App::StepContext ctx{step.at("camera"), step, 1, runner, {}};
    kind->run(ctx);
  };
  {
    Engine::LogCapture log;
    run(R"({"camera": {"position": [0, 1, -3], "lookAt": [0, 1, 0]}})");
    EXPECT_TRUE(log.ContainsSubstring("no 'Main Camera'"));
  }
  Engine::GameObject* camera = Engine::GameObject::Create("Main Camera");
  run(R"({"camera": {"position": [3, 2, 0], "lookAt": [0, 2, 0]}})");
  const Engine::Vector3 p = camera->transform().position();
  EXPECT_NEAR(glm::length(p - Engine::Vector3(3, 2, 0)), 0.0f, 1e-5f);
  const Engine::Vector3 forward = camera->transform().rotation() * Engine::Vec3::forward;
  // From (3, 2, 0) to (0, 2, 0) the direction is (-3, 0, 0), which normalises to x = -1.
  EXPECT_NEAR(forward.x, -1.0f, 1e-4f);
  Engine::World::Get().Reset();
}

}  // namespace
