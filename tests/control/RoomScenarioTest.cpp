#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "support/TempDir.h"

namespace {

// Things shot at 100 m/s at the open front, each wall, the ceiling and the floor all end up in
// the room: nothing tunnels out, nothing gets between the camera and the scene.
TEST(RoomScenarioTest, NothingShotHardLeavesTheRoom) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::filesystem::path(ORVIK_TEST_DATA) / "scenarios" / "room_closed.json";
  o.outDir = TestSupport::TempPath("orvik-room-closed");
  o.drawEveryFrame = false;  // only the shots are looked at
  std::filesystem::remove_all(o.outDir);
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  const auto end = nlohmann::json::parse(std::ifstream(o.outDir / "state.json"));
  int found = 0;
  for (const auto& obj : end["objects"]) {
    const std::string path = obj["path"];
    if (path != "Crate" && path != "Ball" && path != "Barrel") continue;
    ++found;
    const double x = obj["position"][0], y = obj["position"][1], z = obj["position"][2];
    EXPECT_TRUE(x > -11 && x < 11 && y > -0.1 && y < 9 && z > -7 && z < 12)
        << path << " at (" << x << ", " << y << ", " << z << ")";
  }
  EXPECT_EQ(found, 9) << "every shot object is still there";
  std::filesystem::remove_all(o.outDir);
}

}  // namespace
