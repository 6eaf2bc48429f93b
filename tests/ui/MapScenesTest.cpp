// The maps' scenery at work, end to end through the game's runner: the warehouse's crates carve,
// the workshop's traps strike.
#include <gtest/gtest.h>

#include <string>

#include "support/ShippedScenario.h"

namespace {

using TestSupport::Component;
using TestSupport::ExpectAllBodiesInTheRoom;
using TestSupport::Find;
using Json = TestSupport::Json;
using MapScenesTest = TestSupport::ShippedScenarioTest;

// Voxels left in the voxel models below `under`.
int VoxelsUnder(const Json& dump, const std::string& under) {
  int n = 0;
  // Matches by path prefix: rfind with position 0 only tests the start of the string. One prefix
  // thus covers all the objects whose paths begin with it, and those without a VoxelObject add
  // nothing.
  for (const auto& o : dump["objects"])
    if (std::string(o["path"]).rfind(under, 0) == 0)
      if (const Json* v = Component(o, "VoxelObject")) n += (*v)["voxelCount"].get<int>();
  return n;
}

TEST_F(MapScenesTest, ABombOnTheWarehouseCratesCarvesThem) {
  Run("warehouse_bomb", {"before.png", "blast.png", "after.png"});
  const Json before = Dump("before"), after = Dump("after");
  const int whole = VoxelsUnder(before, "Room/PalletRight/Crate");
  // Zero would mean that the prefix matched no voxels, so the comparisons below would say nothing
  // about the blast.
  ASSERT_GT(whole, 0);
  // The margin is absolute: of 1000 voxels, for example, fewer than 800 may remain.
  EXPECT_LT(VoxelsUnder(after, "Room/PalletRight/Crate"), whole - 200) << "splintered, not scratched";
  EXPECT_EQ(VoxelsUnder(after, "Room/Rack1/"), VoxelsUnder(before, "Room/Rack1/")) << "the far rack is out of reach";
  ExpectAllBodiesInTheRoom(after);
}

TEST_F(MapScenesTest, TheWorkshopTrapsStrikeAndTheFanBlows) {
  Run("workshop_traps", {"traps.png", "after.png"});
  const Json before = Dump("before"), after = Dump("after");
  for (const char* trap : {"Room/SawPit/Trap", "Room/Press/Head/Trap"}) {
    const Json* o = Find(after, trap);
    ASSERT_NE(o, nullptr) << trap;
    EXPECT_TRUE((*Component(*o, "TriggerTrapAction"))["is_active"].get<bool>()) << trap << " struck";
  }
  // Gives the pelvis position along x, or 0 when the dump has no such object.
  const auto x = [](const Json& dump) {
    const Json* pelvis = Find(dump, "Doll_red/Body/Pelvis");
    return pelvis ? (*pelvis)["position"][0].get<float>() : 0.0f;
  };
  // The fan pushes towards negative x, so the later value must be lower by more than 1.
  EXPECT_LT(x(after), x(before) - 1.0f) << "the fan blows the doll away along the room";
  ExpectAllBodiesInTheRoom(after);
}

}  // namespace
