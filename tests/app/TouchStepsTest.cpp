/*
 * Checks the touch, tap and drag steps one at a time, without a scenario file. FindScenarioStep
 * gives the step for a key; its validate returns a problem text or nothing, and its run hands the
 * touches to TouchInput. World::Step then moves them on, and Input shows the touches of the
 * current frame. World, the time scale and TouchInput are shared by the whole process, so the
 * fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace Engine;
using Orvik::App::FindScenarioStep;
using nlohmann::json;

namespace {

class TouchStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::timeScale = 1.0f;
    TouchInput::Get().Install();
    TouchInput::Get().Clear();
  }
  // A finger still held when a test ends would otherwise be counted in the next one.
  void TearDown() override { TouchInput::Get().Clear(); }

  // Runs a step directly, skipping validate, so the JSON must be well formed and the key known:
  // the lookup result is used unchecked. Each call has a new runner, so what lasts between calls
  // sits in TouchInput.
  void Run(const std::string& key, const json& step) {
    Orvik::App::ScenarioRunner runner;
    Orvik::App::StepContext ctx{step[key], step, 0, runner, {}};
    FindScenarioStep(key)->run(ctx);
  }
};

}  // namespace

TEST_F(TouchStepsTest, BadStepsAreNamed) {
  // A null problem marks a step that must pass; otherwise it is a fragment of the expected
  // message.
  struct Case { const char* key; const char* step; const char* problem; };
  const Case cases[] = {
      {"touch", R"({"touch": {"finger": 1, "phase": "began", "screen": [800, 400]}})", nullptr},
      {"touch", R"({"touch": {"phase": "lifted", "screen": [1, 2]}})", "touch phase must be one of"},
      {"touch", R"({"touch": {"finger": -1, "phase": "ended", "screen": [1, 2]}})", "touch finger must be"},
      {"touch", R"({"touch": {"phase": "moved", "screen": [1]}})", "touch screen must be [x, y]"},
      {"tap", R"({"tap": [960, 540]})", nullptr},
      {"tap", R"({"tap": "middle"})", "tap must be [x, y]"},
      {"drag", R"({"drag": {"from": [960, 500], "to": [1200, 300], "seconds": 0.5, "finger": 0}})", nullptr},
      {"drag", R"({"drag": {"from": [960, 500], "seconds": 0.5}})", "drag to must be [x, y]"},
      {"drag", R"({"drag": {"from": [0, 0], "to": [1, 1], "seconds": -1}})", "drag seconds must be"},
  };
  for (const Case& c : cases) {
    const auto problem = FindScenarioStep(c.key)->validate(json::parse(c.step));
    if (!c.problem) {
      EXPECT_FALSE(problem) << c.step << ": " << *problem;
    } else {
      // This must stop the test on failure, since the next line reads the text inside.
      ASSERT_TRUE(problem) << c.step;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

TEST_F(TouchStepsTest, StepsFeedTheFrameTouches) {
  Run("touch", json::parse(R"({"at": 0, "touch": {"finger": 1, "phase": "began", "screen": [800, 400]}})"));
  // 0.04 s is two steps of 0.02 s: x starts at 100, is halfway at 200 after one and reaches 300
  // after two.
  Run("drag", json::parse(R"({"at": 0, "drag": {"from": [100, 100], "to": [300, 100], "seconds": 0.04, "finger": 0}})"));
  World::Get().Step(0.02f);
  ASSERT_EQ(Input::touchCount(), 2);
  // Touches are listed in the order they began, not by finger number, so finger 1 comes first.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(800, 400));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  World::Get().Step(0.02f);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(200, 100));
  World::Get().Step(0.02f);
  World::Get().Step(0.02f);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(300, 100));

  Run("tap", json::parse(R"({"at": 0, "tap": [960, 540]})"));
  World::Get().Step(0.02f);
  // The finished drag has left the list. Finger 1 was never lifted and keeps index 0, so the tap
  // takes index 1.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(960, 540));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}
