#include <gtest/gtest.h>
#include "support/ShippedScenario.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/World.h"

namespace {

using Json = nlohmann::json;

using TestSupport::ShippedRun;

using TestSupport::Find;
const Json& Component(const Json& dump, const std::string& path, const std::string& type) {
  static const Json none = Json::object();
  const Json* o = Find(dump, path);
  if (!o) return none;
  for (const auto& c : (*o)["components"])
    if (c["type"] == type) return c;
  return none;
}
// A part's attachment, by the bone path under the doll's pelvis ("" is the pelvis).
const Json& Part(const Json& dump, const std::string& doll, const std::string& bone) {
  return Component(dump, doll + "/Body/Pelvis" + (bone.empty() ? "" : "/" + bone) + "/Attach", "RagdollAttachBone");
}
bool Burning(const Json& dump, const std::string& doll, const std::string& bone) {
  return Part(dump, doll, bone).value("burning", false);
}
int Count(const Json& dump, const std::string& rootName) {
  int n = 0;
  for (const auto& o : dump["objects"]) n += o["path"] == rootName;
  return n;
}
bool Down(const Json& dump, const std::string& doll) {
  return Component(dump, doll + "/Body", "RagdollAnimator").value("freeFall", false);
}

const std::string kArmL = "Spine/Chest/UpperArm_L";

// Fire set to a forearm burns it first, creeps up the arm two ticks later and then into the
// chest, while the rest of the body is still untouched; the burning doll keeps its feet, and
// fire shows on the part.
TEST(DamageScenariosTest, FireCreepsAlongTheArm) {
  ShippedRun run("fire_arm");
  ASSERT_EQ(run.status, 0);
  for (const char* shot : {"fire_start.png", "fire_spread.png", "fire_body.png"}) EXPECT_TRUE(run.Shot(shot)) << shot;
  const std::string d = "Doll_red";
  const Json start = run.Dump("fire_start.json"), spread = run.Dump("fire_spread.json"), end = run.Dump("state.json");
  EXPECT_TRUE(Burning(start, d, kArmL + "/LowerArm_L"));
  EXPECT_FALSE(Burning(start, d, kArmL)) << "one part at first";
  EXPECT_TRUE(Burning(spread, d, kArmL)) << "up the arm";
  EXPECT_FALSE(Burning(spread, d, "UpperLeg_L")) << "the legs are far from it";
  EXPECT_FALSE(Burning(spread, d, "UpperLeg_R"));
  EXPECT_TRUE(Burning(end, d, "Spine/Chest")) << "into the body";
  EXPECT_LT(Part(end, d, kArmL + "/LowerArm_L")["hp_path"].get<double>(),
            Part(end, d, kArmL)["hp_path"].get<double>())
      << "the part that caught first has burnt longest";
  EXPECT_GE(Count(start, d + "/Body/Pelvis/" + kArmL + "/LowerArm_L/Attach/Model/Fire_burn"), 1) << "flames on it";
  EXPECT_TRUE(Component(end, d, "RagdollController").value("is_burn", false));
  EXPECT_FALSE(Down(end, d)) << "it burns where it stands";
}

// Acid on an upper arm eats it away: the part is gone (hidden, its forearm fallen off), the
// acid has moved on to the forearm and the chest.
TEST(DamageScenariosTest, AcidDissolvesAPart) {
  ShippedRun run("acid_arm");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.Shot("acid_eating.png"));
  const std::string d = "Doll_blue";
  const Json eating = run.Dump("acid_eating.json"), end = run.Dump("state.json");
  const Json& arm = Part(eating, d, kArmL);
  EXPECT_TRUE(arm.value("acid", false));
  EXPECT_LT(arm["hp_path"].get<double>(), 80);
  EXPECT_TRUE(Part(eating, d, "Spine/Chest").value("acid", false)) << "spread to the neighbours";
  // The eaten arm left the doll: no longer under its chest.
  EXPECT_EQ(Find(end, d + "/Body/Pelvis/" + kArmL), nullptr);
  const Json& controller = Component(end, d, "RagdollController");
  bool lostShoulder = false;
  for (const auto& p : controller["break_paths"]) lostShoulder = lostShoulder || p == "Shouder_L";
  EXPECT_TRUE(lostShoulder);
}

// A barrel flung at a standing doll breaks chunks out of the part it strikes, leaves blood,
// lowers the part's HP and knocks the doll down.
TEST(DamageScenariosTest, ABarrelStrikeCarvesBleedsAndFells) {
  ShippedRun run("barrel_strike");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.Shot("strike_after.png"));
  const std::string d = "Doll_red";
  const Json before = run.Dump("before.json"), hit = run.Dump("strike_hit.json"), end = run.Dump("state.json");
  int carved = 0, hurt = 0;
  for (const auto& o : end["objects"]) {
    const std::string path = o["path"];
    if (!path.starts_with(d + "/") || !path.ends_with("/Attach/Model")) continue;
    const Json& was = Component(before, path, "VoxelObject");
    const Json& is = Component(end, path, "VoxelObject");
    if (!was.empty() && !is.empty() && is["voxelCount"].get<int>() < was["voxelCount"].get<int>()) ++carved;
    const Json& part = Component(end, path.substr(0, path.size() - 6), "RagdollAttachBone");
    if (!part.empty() && part["hp_path"].get<double>() < 100) ++hurt;
  }
  EXPECT_GE(carved, 1) << "voxels knocked out of the struck part";
  EXPECT_GE(hurt, 1);
  EXPECT_GE(Count(hit, "Blood_impact_large_red"), 1);
  EXPECT_TRUE(Down(end, d));
  EXPECT_FALSE(Component(end, d, "RagdollController").value("is_dead", true)) << "hurt, not killed";
}

// Slammed into the floor while held, the doll's parts that strike it lose HP and bleed, and it
// lies there, kept down while it recovers; carried gently it would not have been hurt.
TEST(DamageScenariosTest, ADollSlammedIntoTheFloorIsHurt) {
  ShippedRun run("doll_slam");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.Shot("slam.png"));
  const std::string d = "Doll_red";
  const Json lifted = run.Dump("lifted.json"), slam = run.Dump("slam.json");
  EXPECT_TRUE(Component(lifted, d + "/Body", "ActionDragDoll").value("dragging", false));
  int hurtBefore = 0, hurtAfter = 0;
  for (const auto& o : slam["objects"]) {
    const std::string path = o["path"];
    if (!path.starts_with(d + "/") || !path.ends_with("/Attach")) continue;
    hurtAfter += Component(slam, path, "RagdollAttachBone")["hp_path"].get<double>() < 100;
    hurtBefore += Component(lifted, path, "RagdollAttachBone").value("hp_path", 100.0) < 100;
  }
  EXPECT_EQ(hurtBefore, 0) << "lifting hurts nothing";
  EXPECT_GE(hurtAfter, 2);
  EXPECT_GE(Count(slam, "Blood_impact_large_red"), 1);
  EXPECT_TRUE(Component(slam, d + "/Body", "ActionRagdollDamageReciver").value("isGetDamage", false));
  EXPECT_LT(Find(slam, d + "/Body/Pelvis") ? (*Find(slam, d + "/Body/Pelvis"))["position"][1].get<double>() : 9, 0.5)
      << "on the floor";
}

}  // namespace
