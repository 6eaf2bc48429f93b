#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "support/TempDir.h"

namespace {

// Dolls and every catalogue item placed, struck, pushed, dragged, destroyed and cleared, three
// cycles over: each clear brings the object count back to the same figure, and no object ever
// stands at a non-finite position or outside the room.
TEST(SoakScenarioTest, EveryClearBringsTheSandboxBackAndNothingEscapes) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::filesystem::path(ORVIK_TEST_DATA) / "scenarios" / "soak_short.json";
  o.outDir = TestSupport::TempPath("orvik-soak-short");
  o.drawEveryFrame = false;  // nothing looks at the frames
  std::filesystem::remove_all(o.outDir);
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  const auto summary = nlohmann::json::parse(std::ifstream(o.outDir / "summary.json"));
  ASSERT_TRUE(summary.contains("records"));
  int cleared = 0, filled = 0;
  int64_t clearedObjects = -1;
  for (const auto& r : summary["records"]) {
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["nonFinite"], 0);
    EXPECT_LT(r["farthest"].get<double>(), 25.0) << "inside the room";
    EXPECT_GT(r["lowest"].get<double>(), -1.0) << "on or above the floor";
    if (r["name"] == "filled") {
      ++filled;
      EXPECT_GT(r["farthest"].get<double>(), 0.0) << "things were in play";
    } else if (r["name"] == "cleared") {
      ++cleared;
      if (clearedObjects < 0) clearedObjects = r["objects"];
      EXPECT_EQ(r["objects"].get<int64_t>(), clearedObjects) << "the count comes back after every clear";
    }
  }
  EXPECT_EQ(filled, 3);
  EXPECT_EQ(cleared, 3);
  EXPECT_EQ(summary["log"]["error"], 0);
  EXPECT_EQ(summary["log"]["warning"], 0) << "every step found what it acts on";
  std::filesystem::remove_all(o.outDir);
}

}  // namespace
