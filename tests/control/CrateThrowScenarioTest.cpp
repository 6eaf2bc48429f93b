#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"

namespace {

const nlohmann::json* Find(const nlohmann::json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// The shipped throw: mid-drag the crate hangs in the air with the guide line shown; let go
// while swinging, it flies on to the right.
TEST(CrateThrowScenarioTest, AThrownCrateFliesOnAfterTheFingerLifts) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::string(ORVIK_ASSET_ROOT) + "/scenarios/crate_throw.json";
  o.outDir = TestSupport::TempPath("orvik-crate-throw");
  o.drawEveryFrame = false;  // only the shots are looked at
  std::filesystem::remove_all(o.outDir);
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  EXPECT_TRUE(std::filesystem::exists(o.outDir / "mid_drag.png"));

  const auto mid = nlohmann::json::parse(std::ifstream(o.outDir / "mid_drag.json"));
  const auto* line = Find(mid, "Dragging/LineJoint");
  const auto* anchor = Find(mid, "Dragging/FingerAnchor");
  const auto* held = Find(mid, "Crate");
  ASSERT_TRUE(line && anchor && held);
  EXPECT_TRUE((*line)["active"].get<bool>());
  EXPECT_TRUE((*anchor)["active"].get<bool>());
  EXPECT_GT((*held)["position"][1].get<double>(), 1.5) << "lifted off the floor";

  const auto end = nlohmann::json::parse(std::ifstream(o.outDir / "state.json"));
  const auto* landed = Find(end, "Crate");
  ASSERT_TRUE(landed);
  EXPECT_GT((*landed)["position"][0].get<double>(), 2.5) << "thrown well to the right of where it was let go";
  EXPECT_FALSE((*Find(end, "Dragging/LineJoint"))["active"].get<bool>());
  std::filesystem::remove_all(o.outDir);
}

}  // namespace
