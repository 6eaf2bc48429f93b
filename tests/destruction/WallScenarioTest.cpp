// End to end: the scenarios under tests/scenarios/ run through the game's scenario runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace {

using nlohmann::json;

TEST(WallScenario, AShotKnocksFragmentsOutOfTheWallAndTheyFall) {
  Engine::Templates::ClearCache();
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::filesystem::path(ORVIK_TEST_DATA) / "scenarios" / "voxel_wall_hit.json";
  o.outDir = std::filesystem::temp_directory_path() / ("orvik-wall-" + std::to_string(::getpid()));
  o.drawEveryFrame = false;  // only the shots are looked at
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  const json summary = json::parse(std::ifstream(o.outDir / "summary.json"));
  EXPECT_EQ(summary["log"]["error"], 0);
  EXPECT_EQ(summary["log"]["warning"], 0);
  for (const char* png : {"before.png", "hit.png", "after.png"}) EXPECT_TRUE(std::filesystem::exists(o.outDir / png));

  const json dump = json::parse(std::ifstream(o.outDir / "state.json"));
  int wallVoxels = -1, modelChildren = 0;
  std::vector<float> heights;
  for (const auto& obj : dump["objects"]) {
    const std::string path = obj["path"];
    if (path == "VoxelWall/VoxelModel 0") {
      EXPECT_EQ(obj["layer"], 15) << "the wall's collider is Item_destructible";
      ++modelChildren;
    }
    if (obj["name"] == "VoxelWall") {
      EXPECT_EQ(obj["layer"], 15);
      for (const auto& c : obj["components"])
        if (c["type"] == "VoxelObject") wallVoxels = c["voxelCount"];
    }
    if (path.rfind("Scene/Container/VoxelWall Fragment ", 0) == 0) {
      EXPECT_TRUE(obj["active"].get<bool>());
      const float x = obj["position"][0], y = obj["position"][1];
      EXPECT_LT(std::abs(x - 0.35f), 1.5f) << path << " came from near the hit";
      heights.push_back(y);
    }
  }
  EXPECT_EQ(modelChildren, 1);
  ASSERT_GE(heights.size(), 3u) << "released fragments hang in the scene's container";
  ASSERT_GT(wallVoxels, 0);
  EXPECT_LT(wallVoxels, 24 * 4 * 17);
  // Fragment positions are their lowest corners; the hit was 1.1 m up. One may come to rest
  // on a ledge of the hole, the rest lie on the floor (its top is at 0.5).
  std::sort(heights.begin(), heights.end());
  EXPECT_LT(heights[heights.size() / 2], 0.7f);
  std::error_code ec;
  std::filesystem::remove_all(o.outDir, ec);
  EXPECT_EQ(Engine::World::Get().objectCount(), 0u);
}

}  // namespace
