#include <gtest/gtest.h>
#include "support/ShippedScenario.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/World.h"

namespace {

using Json = nlohmann::json;

using TestSupport::ShippedRun;

using TestSupport::Find;
using TestSupport::Component;
// Every component of `type` on objects whose path starts with `prefix`.
void ForEach(const Json& dump, const std::string& prefix, const std::string& type,
             const std::function<void(const std::string&, const Json&)>& fn) {
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (!path.starts_with(prefix)) continue;
    if (const Json* c = Component(o, type)) fn(path, *c);
  }
}
int ShotCount(const Json& dump, const std::string& gun) {
  const Json* o = Find(dump, gun);
  const Json* c = o ? Component(*o, "ProjectilesAction") : nullptr;
  return c ? (*c)["shotCount"].get<int>() : -1;
}
double BoneHp(const Json& dump, const std::string& attach) {
  const Json* o = Find(dump, attach);
  const Json* c = o ? Component(*o, "RagdollAttachBone") : nullptr;
  return c ? (*c)["hp_path"].get<double>() : -1;
}
double LostHp(const Json& dump, const std::string& doll) {
  double lost = 0;
  ForEach(dump, doll + "/", "RagdollAttachBone", [&](const std::string&, const Json& c) {
    lost += c["origin_hp"].get<double>() - c["hp_path"].get<double>();
  });
  return lost;
}
Json Vec(const Json& dump, const std::string& path, const char* key = "position") {
  const Json* o = Find(dump, path);
  return o ? (*o)[key] : Json::array({-99, -99, -99});
}

const std::string kArmR = "Doll_red/Body/Pelvis/Spine/Chest/UpperArm_R";

// One pistol shot through the upper arm: voxels come out of that part and its bone loses HP.
TEST(FirearmScenariosTest, APistolShotThroughTheArmCarvesItAndLowersItsHp) {
  ShippedRun run("firearm_pistol_arm");
  ASSERT_EQ(run.status, 0);
  for (const char* shot : {"pistol_aim.png", "pistol_shot.png", "pistol_hit.png", "pistol_after.png"})
    EXPECT_TRUE(std::filesystem::exists(run.out / shot)) << shot;
  const Json before = run.Dump("before.json"), after = run.Dump("after.json");
  EXPECT_DOUBLE_EQ(BoneHp(before, kArmR + "/Attach"), 100);
  EXPECT_LT(BoneHp(after, kArmR + "/Attach"), 100);
  const Json* model0 = Find(before, kArmR + "/Attach/Model");
  ASSERT_TRUE(model0);
  const int voxelsBefore = (*Component(*model0, "VoxelObject"))["voxelCount"].get<int>();
  const Json* model1 = Find(after, kArmR + "/Attach/Model");
  const int voxelsAfter = model1 ? (*Component(*model1, "VoxelObject"))["voxelCount"].get<int>() : 0;
  EXPECT_LT(voxelsAfter, voxelsBefore);
  EXPECT_EQ(ShotCount(after, "Pistol"), 1) << "one shot";
}

// A held trigger on the rifle (bullet_max 3): four shots, a recharge pause, four more; none
// after the trigger is let go.
TEST(FirearmScenariosTest, RifleAutoFireGivesFourShotsThenPauses) {
  ShippedRun run("firearm_rifle_burst");
  ASSERT_EQ(run.status, 0);
  const std::string gun = "Rifle";
  EXPECT_EQ(ShotCount(run.Dump("ready.json"), gun), 0);
  EXPECT_EQ(ShotCount(run.Dump("burst.json"), gun), 4);
  EXPECT_EQ(ShotCount(run.Dump("pause.json"), gun), 4) << "recharging";
  EXPECT_EQ(ShotCount(run.Dump("second.json"), gun), 8);
  EXPECT_EQ(ShotCount(run.Dump("released.json"), gun), 8);
  EXPECT_GT(LostHp(run.Dump("released.json"), "Doll_blue"), 0) << "the bursts hit the doll";
}

// The flamethrower sets the parts it reaches on fire.
TEST(FirearmScenariosTest, TheFlamethrowerSetsTheDollOnFire) {
  ShippedRun run("firearm_flamethrower");
  ASSERT_EQ(run.status, 0);
  auto burning = [](const Json& dump) {
    int n = 0;
    ForEach(dump, "Doll_green/", "RagdollAttachBone", [&](const std::string&, const Json& c) { n += c["burning"].get<bool>(); });
    return n;
  };
  EXPECT_EQ(burning(run.Dump("before.json")), 0);
  EXPECT_GT(burning(run.Dump("burning.json")), 0);
}

// Two fingers on a gravity gun: the shot grabs the doll, the aim lifts it off its feet, and
// letting go throws it across the room.
TEST(FirearmScenariosTest, AGravityGunLiftsAndThrowsADoll) {
  ShippedRun run("firearm_gravity_doll");
  ASSERT_EQ(run.status, 0);
  const std::string pelvis = "Doll_red/Body/Pelvis";
  bool holding = false;
  ForEach(run.Dump("grabbed.json"), "", "GravityGun", [&](const std::string&, const Json& c) {
    for (const auto& d : c["draggerObj"])
      if (d.is_object() && d["ref"].get<std::string>().starts_with("Doll_red/")) holding = true;
  });
  EXPECT_TRUE(holding) << "the shot holds a bone of the doll";
  const Json lifted = run.Dump("lifted.json");
  for (const char* foot : {"/UpperLeg_L/LowerLeg_L/Foot_L", "/UpperLeg_R/LowerLeg_R/Foot_R"})
    EXPECT_GT(Vec(lifted, pelvis + foot)[1].get<double>(), 0.4) << foot << " off the floor";
  const Json* ragdoll = Component(*Find(lifted, "Doll_red/Body"), "RagdollAnimator");
  ASSERT_TRUE(ragdoll);
  EXPECT_TRUE((*ragdoll)["freeFall"].get<bool>());
  const Json thrown = run.Dump("thrown.json");
  EXPECT_GT((*Component(*Find(thrown, pelvis), "RigidBody"))["velocity"][0].get<double>(), 3) << "thrown to the right";
  EXPECT_GT(Vec(run.Dump("after.json"), pelvis)[0].get<double>(), Vec(lifted, pelvis)[0].get<double>() + 2);
}

// A pistol picked up by one finger: a second-finger tap fires one aimed shot into the doll,
// holding the second finger fires on, and lifting it stops the fire.
TEST(FirearmScenariosTest, ASecondFingerTapsAndHoldsFireAHeldPistol) {
  ShippedRun run("firearm_touch_pistol");
  ASSERT_EQ(run.status, 0);
  const std::string gun = "Pistol";
  EXPECT_EQ(ShotCount(run.Dump("held.json"), gun), 0) << "holding it fires nothing";
  const Json tapped = run.Dump("tapped.json");
  EXPECT_EQ(ShotCount(tapped, gun), 1);
  EXPECT_GT(LostHp(tapped, "Doll_red"), 0) << "the tapped shot hit the doll";
  const int held = ShotCount(run.Dump("holding.json"), gun);
  EXPECT_GE(held, 4) << "automatic fire while the finger stays";
  EXPECT_EQ(ShotCount(run.Dump("released.json"), gun), held) << "and none after it lifts";
}

}  // namespace
