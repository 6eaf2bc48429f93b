#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "control/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {

// The shipped scenes load cleanly and have what the sandbox needs.
TEST(GameScenesTest, ShippedScenesLoadWithoutErrors) {
  for (const char* name : {"MenuScene", "SandboxScene"}) {
    SCOPED_TRACE(name);
    Engine::World::Get().Reset();
    Engine::LogCapture cap;
    ASSERT_NE(Engine::SceneManager::LoadScene(name), nullptr);
    for (int i = 0; i < 5; ++i) Engine::World::Get().Step(1 / 60.0f);
    EXPECT_EQ(cap.CountLevel(Engine::LogLevel::Error), 0);
  }
  auto* gc = Orvik::Controller::GameController::Get();
  ASSERT_NE(gc, nullptr);
  EXPECT_TRUE(gc->sceneContainer && gc->posZCreateItem && gc->minDepthItem && gc->maxDepthItem && gc->volumeProcess);
  EXPECT_EQ(gc->max_doll, 3);
  Engine::World::Get().Reset();
}

TEST(GameScenesTest, SelectingAnEntryAndTappingTheFloorPlacesItOnTheCreationPlane) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::string(ORVIK_TEST_DATA) + "/scenarios/select_and_tap.json";
  o.outDir = TestSupport::TempPath("orvik-select-and-tap");
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(o.outDir / "state.json"));
  int placed = 0;
  for (auto& obj : dump["objects"]) {
    if (obj["path"] != "Scene/Container/Crate") continue;
    ++placed;
    EXPECT_NEAR(obj["position"][2].get<double>(), 2.0, 0.05) << "the creation plane's depth";
    EXPECT_NEAR(obj["position"][1].get<double>(), 0.3, 0.05) << "resting on the floor";
  }
  EXPECT_EQ(placed, 1);
  std::filesystem::remove_all(o.outDir);
}

}  // namespace
