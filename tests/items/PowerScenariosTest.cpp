// End to end: the powers' and special items' scenarios under assets/scenarios/ run through the game's runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Assets.h"
#include "engine/core/Templates.h"
#include "support/ShippedScenario.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

using TestSupport::Component;
using TestSupport::Count;
using TestSupport::ExpectAllBodiesInTheRoom;
using TestSupport::Named;
using PowerScenarioTest = TestSupport::ShippedScenarioTest;

namespace {
std::vector<std::array<float, 3>> Pelvises(const json& dump, const std::string& root) {
  std::vector<std::array<float, 3>> out;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (path.starts_with(root) && path.ends_with("Body/Pelvis"))
      out.push_back({o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()});
  }
  return out;
}
std::array<float, 3> PositionOf(const json& dump, const std::string& name) {
  for (const auto& o : dump["objects"])
    if (o["name"] == name) return {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
  return {1e9f, 1e9f, 1e9f};
}
float Flat(const std::array<float, 3>& a, const std::array<float, 3>& b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }
}  // namespace

// Two taps open a pair of ports; a crate and a doll dropped into the left one come out of the
// right one; the pair is gone 20 s after it opened.
TEST_F(PowerScenarioTest, TwoTapsOpenPortsThatPassACrateAndADoll) {
  Run("teleport_tap", {"open.png", "shrink.png", "through.png", "doll_in.png", "doll_out.png", "open_late.png",
                       "closed.png"});
  const json ports = Dump("ports"), through = Dump("through"), doll = Dump("doll"), state = Dump("state");
  ASSERT_EQ(Named(ports, "TeleportPort"), 2);
  std::vector<std::array<float, 3>> at;
  for (const auto& o : ports["objects"])
    if (o["name"] == "TeleportPort") at.push_back({o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()});
  const auto right = at[0][0] > at[1][0] ? at[0] : at[1];
  EXPECT_LT(Flat(PositionOf(through, "Crate"), right), 0.8f) << "the crate came out of the right port";
  const auto pelvis = Pelvises(doll, "Doll_blue");
  ASSERT_EQ(pelvis.size(), 1u);
  EXPECT_LT(Flat(pelvis[0], right), 1.0f) << "so did the doll";
  EXPECT_EQ(Named(state, "TeleportPort"), 0) << "closed at 15 s and gone 5 s later";
  ExpectAllBodiesInTheRoom(state);
}

// A tap sets a tornado down under a standing doll, which is lifted well off the floor.
TEST_F(PowerScenarioTest, ATappedTornadoLiftsTheDoll) {
  Run("tornado_tap", {"placed.png", "spin.png", "lifted.png"});
  EXPECT_EQ(Named(Dump("placed"), "Tornado"), 1);
  const auto spin = Pelvises(Dump("spin"), "Doll_blue");
  ASSERT_EQ(spin.size(), 1u);
  EXPECT_GT(spin[0][1], 2.0f) << "the pelvis is high in the air";
}

// A tapped black hole draws the doll beside it in, then goes off and removes itself.
TEST_F(PowerScenarioTest, ATappedBlackHolePullsTheDollInThenExplodes) {
  Run("black_hole_tap", {"placed.png", "pull.png", "blast.png", "after.png"});
  const json placed = Dump("placed");
  ASSERT_EQ(Named(placed, "BlackHole"), 1);
  const auto hole = PositionOf(placed, "BlackHole");
  const auto before = Pelvises(placed, "Doll_blue"), pulled = Pelvises(Dump("pull"), "Doll_blue");
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(pulled.size(), 1u);
  EXPECT_LT(Flat(pulled[0], hole), Flat(before[0], hole) * 0.5f);
  const json state = Dump("state");
  EXPECT_EQ(Named(state, "BlackHole"), 0);
  ExpectAllBodiesInTheRoom(state);
}

// The orb beams at the doll beside it and carves it; the doll out of reach keeps every voxel.
TEST_F(PowerScenarioTest, TheOrbHurtsTheNearDollOnly) {
  Run("orb_dolls", {"beams.png", "after.png"});
  const json before = Dump("before"), state = Dump("state");
  auto hp = [](const json& dump, const std::string& root) {
    float sum = 0;
    for (const auto& o : dump["objects"]) {
      if (!std::string(o["path"]).starts_with(root)) continue;
      if (const json* c = Component(o, "RagdollAttachBone")) sum += c->value("hp_path", 0.0f);
    }
    return sum;
  };
  EXPECT_LT(hp(state, "Doll_blue"), hp(before, "Doll_blue"));
  EXPECT_FLOAT_EQ(hp(state, "Doll_green"), hp(before, "Doll_green"));
}

// A robot bomb rolls up to the doll and goes off.
TEST_F(PowerScenarioTest, TheRobotBombRollsToTheDollAndGoesOff) {
  Run("robot_bomb_doll", {"rolling.png", "after.png"});
  EXPECT_EQ(Named(Dump("before"), "RobotBomb"), 1);
  const json state = Dump("state");
  EXPECT_EQ(Named(state, "RobotBomb"), 0);
}

}  // namespace
