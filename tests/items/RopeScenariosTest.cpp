// End to end: the ropes' scenarios under assets/scenarios/, placed by taps as a player places them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/ShippedScenario.h"

namespace {

using TestSupport::Component;
using TestSupport::ExpectAllBodiesInTheRoom;
using TestSupport::Json;
using RopeScenarioTest = TestSupport::ShippedScenarioTest;

const Json* RopeIn(const Json& dump) {
  for (const auto& o : dump["objects"])
    if (const Json* r = Component(o, "Rope")) return r;
  return nullptr;
}
// The lowest and the pelvis height of the bones of the doll whose path starts with `root` (its
// walking root, which keeps to the floor under the doll, is no bone).
struct DollHeight {
  float lowest = 1e9f, pelvis = 1e9f;
};
DollHeight HeightOf(const Json& dump, const std::string& root) {
  DollHeight h;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (!path.starts_with(root) || !Component(o, "RigidBody") || path.ends_with("/Root")) continue;
    const float y = o["position"][1];
    h.lowest = std::min(h.lowest, y);
    if (path.ends_with("/Pelvis")) h.pelvis = y;
  }
  return h;
}
float Distance(const Json& a, const Json& b) {
  return std::hypot(a[0].get<float>() - b[0].get<float>(), a[1].get<float>() - b[1].get<float>(),
                    a[2].get<float>() - b[2].get<float>());
}

// One tap hangs a hooked rope from the ceiling; a doll dropped on the hook hangs clear of the
// floor from 1 s to 11 s, and a thrown knife cuts the rope so the doll lands.
TEST_F(RopeScenarioTest, AHookedDollHangsTenSecondsUntilAKnifeCutsItDown) {
  Run("rope_hook_doll", {"hooked.png", "hanging.png", "cut.png", "down.png"});
  const Json placed = Dump("placed");
  const Json* rope = RopeIn(placed);
  ASSERT_NE(rope, nullptr);
  EXPECT_TRUE((*rope)["tied"].get<bool>());
  EXPECT_GT((*rope)["endA"][1].get<float>(), 8.5f) << "hung from the ceiling";
  for (const char* held : {"hanging", "held"}) {
    SCOPED_TRACE(held);
    const Json dump = Dump(held);
    EXPECT_EQ((*RopeIn(dump))["cuts"], 0);
    EXPECT_GT(HeightOf(dump, "Doll_blue").lowest, 0.2f) << "off the floor";
    ExpectAllBodiesInTheRoom(dump);
  }
  const Json down = Dump("down");
  EXPECT_GT((*RopeIn(down))["cuts"].get<int>(), 0);
  EXPECT_LT(HeightOf(down, "Doll_blue").pelvis, 0.6f) << "the doll lies on the floor";
  ExpectAllBodiesInTheRoom(down);
}

// Two taps tie a crate on the floor to the wall high up; thrown, it swings on the rope, which
// neither parts nor gets longer.
TEST_F(RopeScenarioTest, ACrateTiedToTheWallSwingsOnTheRope) {
  Run("rope_tie_crate", {"tied.png", "swing.png", "rest.png"});
  const Json tied = Dump("tied");
  const Json* rope = RopeIn(tied);
  ASSERT_NE(rope, nullptr);
  ASSERT_TRUE((*rope)["tied"].get<bool>());
  EXPECT_LT((*rope)["endA"][1].get<float>(), 1.0f) << "first end on the crate";
  EXPECT_GT((*rope)["endB"][1].get<float>(), 3.5f) << "second end high on the wall";
  const float length = (*rope)["length"];
  for (const char* when : {"swing", "rest"}) {
    SCOPED_TRACE(when);
    const Json dump = Dump(when);
    const Json* r = RopeIn(dump);
    EXPECT_EQ((*r)["cuts"], 0);
    const Json* box = nullptr;
    for (const auto& o : dump["objects"])
      if (o["name"] == "Crate") box = &o;
    ASSERT_NE(box, nullptr);
    EXPECT_LT(Distance((*box)["position"], (*r)["endB"]), length + 0.5f) << "the crate's centre within the rope's reach";
    ExpectAllBodiesInTheRoom(dump);
  }
  const Json swing = Dump("swing");
  const Json* box = nullptr;
  for (const auto& o : swing["objects"])
    if (o["name"] == "Crate") box = &o;
  EXPECT_GT((*box)["position"][1].get<float>(), 0.5f) << "thrown, it swung up on the rope";
}

}  // namespace
