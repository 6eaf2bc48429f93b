// Slow motion in a whole game run: the switch on the overlay brings the pace from 1.5 to 0.3
// and back; the physics step keeps its length, so fewer steps fall in each frame, and the
// scene stays sound while it is slowed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "support/ShippedScenario.h"

namespace {

TEST(SlowMotionScenarioTest, ThePaceEasesDownAndBackWithFewerPhysicsStepsPerFrame) {
  TestSupport::ShippedRun run("slow_motion");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.Shot("slow_motion.png"));
  const auto summary = nlohmann::json::parse(std::ifstream(run.out / "summary.json"));
  EXPECT_EQ(summary["log"]["error"], 0);
  std::map<std::string, nlohmann::json> at;
  for (const auto& r : summary["records"]) {
    at[r["name"]] = r;
    EXPECT_EQ(r["nonFinite"], 0) << r["name"];
  }
  for (const char* name : {"normal_a", "normal_b", "slow_a", "slow_b", "back_a", "back_b"})
    ASSERT_TRUE(at.contains(name)) << name;
  const auto stepsPerFrame = [&](const char* from, const char* to) {
    const double steps = at[to]["fixedSteps"].get<double>() - at[from]["fixedSteps"].get<double>();
    const double frames = at[to]["frame"].get<double>() - at[from]["frame"].get<double>();
    return frames > 0 ? steps / frames : -1.0;
  };
  EXPECT_FLOAT_EQ(at["normal_b"]["timeScale"].get<float>(), 1.5f);
  EXPECT_FLOAT_EQ(at["slow_a"]["timeScale"].get<float>(), 0.3f);
  EXPECT_FLOAT_EQ(at["slow_b"]["timeScale"].get<float>(), 0.3f);
  EXPECT_FLOAT_EQ(at["back_b"]["timeScale"].get<float>(), 1.5f);
  EXPECT_LT(at["slow_b"]["pitchScale"].get<float>(), 0.7f) << "sounds pitched down";
  EXPECT_FLOAT_EQ(at["back_b"]["pitchScale"].get<float>(), 1.0f);
  const double normal = stepsPerFrame("normal_a", "normal_b"), slow = stepsPerFrame("slow_a", "slow_b"),
               back = stepsPerFrame("back_a", "back_b");
  // Same step length, a fifth of the game time per frame: a fifth of the steps.
  EXPECT_NEAR(slow / normal, 0.3 / 1.5, 0.03) << normal << " " << slow;
  EXPECT_NEAR(back / normal, 1.0, 0.05);
}

}  // namespace
