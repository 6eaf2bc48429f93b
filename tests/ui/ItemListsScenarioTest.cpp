#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/World.h"

namespace {

// The whole road through the item lists as a player takes it, driven by touches and control
// presses: with the sandbox's first doll counted, a red and a blue doll dragged out and a green
// one refused (three dolls at most), a crate dragged out, a ball selected in the extended list
// and placed by tapping the floor.
TEST(ItemListsScenarioTest, DollsAndPropsReachTheFloorFromTheLists) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::string(ORVIK_TEST_DATA) + "/scenarios/item_lists.json";
  o.outDir = TestSupport::TempPath("orvik-item-lists");
  o.drawEveryFrame = false;  // only the shots are looked at
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(o.outDir / "state.json"));
  int red = 0, blue = 0, green = 0, crates = 0, balls = 0;
  for (auto& obj : dump["objects"]) {
    const std::string path = obj["path"];
    if (path == "Scene/Container/Doll_red") ++red;
    if (path == "Scene/Container/Doll_blue") ++blue;
    if (path == "Scene/Container/Doll_green") ++green;
    if (path == "Scene/Container/Crate") ++crates;
    if (path == "Scene/Container/Ball") {
      ++balls;
      EXPECT_LT(obj["position"][1].get<double>(), 0.4) << "resting on the floor";
    }
    if (path == "GameController") {
      for (auto& c : obj["components"]) {
        if (c["type"] == "GameController") {
          EXPECT_EQ(c["count_doll"], 3);
        }
      }
    }
  }
  EXPECT_EQ(red, 2) << "the first doll and the dragged one";
  EXPECT_EQ(blue, 1);
  EXPECT_EQ(green, 0) << "refused at the limit";
  EXPECT_EQ(crates, 1);
  EXPECT_EQ(balls, 1);
  for (const char* shot : {"lists_start.png", "lists_drag_crate.png", "lists_end.png"})
    EXPECT_TRUE(std::filesystem::exists(o.outDir / shot)) << shot;
  std::filesystem::remove_all(o.outDir);
  Engine::World::Get().Reset();
}

}  // namespace
