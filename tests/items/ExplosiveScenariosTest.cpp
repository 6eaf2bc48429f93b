// End to end: the explosives' scenarios under assets/scenarios/ run through the game's runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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
using ExplosiveScenarioTest = TestSupport::ShippedScenarioTest;

// A grenade's blast sets off the first of three barrels in a row, and each the next: none is left.
TEST_F(ExplosiveScenarioTest, OneBarrelSetOffSetsOffAllThree) {
  Run("barrel_chain", {"before.png", "first.png", "chain.png", "last.png", "after.png"});
  const json before = Dump("before"), after = Dump("state");
  EXPECT_EQ(Named(before, "TntBarrel"), 3);
  EXPECT_EQ(Named(before, "Grenade"), 1);
  EXPECT_EQ(Named(after, "TntBarrel"), 0) << "all three went off";
  EXPECT_EQ(Named(after, "Grenade"), 0);
  ExpectAllBodiesInTheRoom(after);
}

// A grenade at a standing doll's feet tears a leg off (the limb leaves the doll for the scene's
// container) and throws the doll down.
TEST_F(ExplosiveScenarioTest, AGrenadeTearsALimbOffAndThrowsTheDoll) {
  Run("grenade_doll", {"before.png", "blast.png", "thrown.png", "after.png"});
  auto pelvis = [](const json& dump) -> const json* {
    for (const auto& o : dump["objects"])
      if (o["path"] == "Doll_red/Body/Pelvis") return &o;
    return nullptr;
  };
  const json before = Dump("before"), after = Dump("state");
  ASSERT_TRUE(pelvis(before) && pelvis(after));
  EXPECT_GT(float((*pelvis(before))["position"][1]), 0.8f) << "standing before";
  EXPECT_LT(float((*pelvis(after))["position"][1]), 0.4f) << "down after";
  const int torn = Count(after, [](const json& o) {
    const std::string path = o["path"];
    return path.rfind("Scene/Container/", 0) == 0 && std::count(path.begin(), path.end(), '/') == 2 &&
           (o["name"] == "Foot_L" || o["name"] == "LowerLeg_L" || o["name"] == "Foot_R" || o["name"] == "LowerLeg_R");
  });
  EXPECT_GE(torn, 1) << "a limb torn off";
  EXPECT_EQ(Named(after, "Grenade"), 0);
  ExpectAllBodiesInTheRoom(after);
}

// A contact bomb thrown at the brick wall goes off on it and blows a crater: many voxels go and
// fall as bricks.
TEST_F(ExplosiveScenarioTest, ABombCratersTheBrickWall) {
  Run("wall_bomb", {"before.png", "blast.png", "after.png"});
  auto voxels = [](const json& dump) {
    for (const auto& o : dump["objects"])
      if (o["name"] == "VoxelWall")
        if (const json* v = Component(o, "VoxelObject")) return (*v)["voxelCount"].get<int>();
    return -1;
  };
  const json before = Dump("before"), after = Dump("state");
  ASSERT_GT(voxels(before), 0);
  EXPECT_LT(voxels(after), voxels(before) - 100) << "a crater, not a scratch";
  EXPECT_GE(Count(after, [](const json& o) {
              return std::string(o["path"]).rfind("Scene/Container/VoxelWall Fragment", 0) == 0;
            }),
            5);
  EXPECT_EQ(Named(after, "ContactBomb"), 0);
  ExpectAllBodiesInTheRoom(after);
}

// A tap on the hovering drone drops a bomb, which goes off where it lands.
TEST_F(ExplosiveScenarioTest, ATapOnTheDroneDropsABomb) {
  Run("drone_tap", {"drop.png", "after.png"});
  EXPECT_EQ(Named(Dump("drop"), "DroneBomb"), 1);
  EXPECT_EQ(Named(Dump("state"), "DroneBomb"), 0);
}

// Explosives picked from the list and placed by taps land in the sandbox's container, armed and
// waiting (the detonator beside its charge).
TEST_F(ExplosiveScenarioTest, ExplosivesPlacedFromTheListWaitInTheSandbox) {
  Run("explosives_from_list", {"placed.png"});
  const json placed = Dump("placed");
  for (const char* name : {"Grenade", "Landmine", "C4", "Detonator", "TimedBomb", "BombDrone", "TntBarrel"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Count(placed, [&](const json& o) { return o["path"] == std::string("Scene/Container/") + name; }), 1);
  }
  ExpectAllBodiesInTheRoom(placed);
}

}  // namespace
