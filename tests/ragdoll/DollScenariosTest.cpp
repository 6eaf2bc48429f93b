/*
 * Judges doll scenarios by the files they leave behind: a test runs one shipped scenario by name,
 * requires exit status 0, then reads JSON scene dumps taken at different moments. Objects are
 * looked up by hierarchy path and their components by type name, so the checks depend on the
 * template's object names. Poses are told apart by height alone, with a high pelvis and head for
 * standing and low ones for lying, while component fields confirm the ragdoll's state.
 */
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
using TestSupport::Component;
// A path that isn't in the dump gives -99, which fails a lower bound such as the standing check's
// 0.9.
double Height(const Json& dump, const std::string& path) {
  const Json* o = Find(dump, path);
  return o ? (*o)["position"][1].get<double>() : -99;
}

// Every voxel part of the doll sits exactly on its attachment, whatever the pose: none floats.
void ExpectPartsOnTheirBones(const Json& dump, const std::string& doll) {
  // Counting the matches keeps the loop from passing when it compared nothing, for example after a
  // renamed path.
  int parts = 0;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    // The slash after the doll's name keeps out objects whose names merely begin with it.
    if (!path.starts_with(doll + "/") || !path.ends_with("/Attach/Model")) continue;
    ++parts;
    // Cutting the last 6 characters, "/Model", turns ".../Head/Attach/Model" into the path of its
    // parent, ".../Head/Attach".
    const Json* attach = Find(dump, path.substr(0, path.size() - 6));
    // A failed ASSERT leaves only this helper; the calling test carries on with its next check.
    ASSERT_TRUE(attach) << path;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(o["position"][i].get<double>(), (*attach)["position"][i].get<double>(), 0.01) << path;
  }
  EXPECT_EQ(parts, 14) << doll;
}

// Both are suffixes to a doll's root name: "Doll_red" + kPelvis is "Doll_red/Body/Pelvis".
const std::string kPelvis = "/Body/Pelvis";
const std::string kHead = "/Body/Pelvis/Spine/Chest/Head";

// Three looks spawned in the sandbox stand on their own feet, every part on its bone, the head's
// model loaded with its fragments, the soles on the floor.
TEST(DollScenariosTest, SpawnedDollsStandWithTheirPartsOnTheirBones) {
  ShippedRun run("doll_stand");
  ASSERT_EQ(run.status, 0);
  for (const char* shot : {"doll_stand_front.png", "doll_stand_side.png", "doll_stand_close.png"})
    EXPECT_TRUE(std::filesystem::exists(run.out / shot)) << shot;
  for (const char* file : {"stand_front.json", "state.json"}) {
    const Json dump = run.Dump(file);
    for (const std::string doll : {"Doll_red", "Doll_blue", "Doll_green"}) {
      SCOPED_TRACE(std::string(file) + " " + doll);
      EXPECT_GT(Height(dump, doll + kPelvis), 0.9) << "standing";
      EXPECT_GT(Height(dump, doll + kHead), 1.5);
      ExpectPartsOnTheirBones(dump, doll);
      const Json* model = Find(dump, doll + kHead + "/Attach/Model");
      ASSERT_TRUE(model);
      const Json* voxels = Component(*model, "VoxelObject");
      ASSERT_TRUE(voxels);
      EXPECT_GT((*voxels)["voxelCount"].get<int>(), 0);
      EXPECT_GT((*voxels)["totalFragmentActive"].get<int>(), 0) << "the fragment file was read";
      EXPECT_LT(Height(dump, doll + "/Body/Pelvis/UpperLeg_L/LowerLeg_L/Foot_L"), 0.12) << "on the floor";
    }
  }
}

// Follows one doll through standing, lying and standing again. The last two dumps get the same
// checks, so a doll that rises and has fallen again by the final state fails.
TEST(DollScenariosTest, AKnockedOverDollGetsUpByItself) {
  ShippedRun run("doll_knock");
  ASSERT_EQ(run.status, 0);
  const std::string d = "Doll_blue";
  EXPECT_GT(Height(run.Dump("before.json"), d + kPelvis), 0.9);
  const Json down = run.Dump("down.json");
  EXPECT_LT(Height(down, d + kPelvis), 0.35) << "lying";
  EXPECT_LT(Height(down, d + kHead), 0.4);
  ExpectPartsOnTheirBones(down, d);
  for (const char* file : {"up.json", "state.json"}) {
    SCOPED_TRACE(file);
    const Json up = run.Dump(file);
    // Both limits are 0.05 below the 0.9 and 1.5 asked of dolls in the standing scenario.
    EXPECT_GT(Height(up, d + kPelvis), 0.85) << "standing again";
    EXPECT_GT(Height(up, d + kHead), 1.45);
    const Json* ragdoll = Component(*Find(up, d + "/Body"), "RagdollAnimator");
    ASSERT_TRUE(ragdoll);
    EXPECT_FALSE((*ragdoll)["freeFall"].get<bool>());
  }
}

// The final state must match the earlier lying one: still low, dead, in free fall and with almost
// no muscle power.
TEST(DollScenariosTest, AKilledDollDropsLimpAndStaysDown) {
  ShippedRun run("doll_dead");
  ASSERT_EQ(run.status, 0);
  const std::string d = "Doll_green";
  for (const char* file : {"down.json", "state.json"}) {
    SCOPED_TRACE(file);
    const Json dump = run.Dump(file);
    EXPECT_LT(Height(dump, d + kPelvis), 0.35);
    EXPECT_LT(Height(dump, d + kHead), 0.4);
    EXPECT_TRUE((*Component(*Find(dump, d), "RagdollController"))["is_dead"].get<bool>());
    ExpectPartsOnTheirBones(dump, d);
    const Json* ragdoll = Component(*Find(dump, d + "/Body"), "RagdollAnimator");
    ASSERT_TRUE(ragdoll);
    EXPECT_TRUE((*ragdoll)["freeFall"].get<bool>());
    EXPECT_LT((*ragdoll)["musclePower"].get<double>(), 0.1) << "limp";
  }
}

// Gives -1 when either the object or its VoxelObject is missing, which keeps that apart from a
// part with 0 voxels.
int Voxels(const Json& dump, const std::string& modelPath) {
  const Json* o = Find(dump, modelPath);
  const Json* v = o ? Component(*o, "VoxelObject") : nullptr;
  return v ? (*v)["voxelCount"].get<int>() : -1;
}

// Hits break chunks out of the struck parts only; the broken parts stay on their bones and the
// doll keeps standing.
TEST(DollScenariosTest, HitsCrumbleChunksOffTheStruckPartsOnly) {
  ShippedRun run("doll_hit");
  ASSERT_EQ(run.status, 0);
  const Json before = run.Dump("before.json"), after = run.Dump("state.json");
  const std::string body = "Doll_red/Body/Pelvis";
  const std::string chest = body + "/Spine/Chest";
  for (const std::string& bone : {chest + "/Head", chest, chest + "/UpperArm_R/LowerArm_R", body + "/UpperLeg_L"}) {
    SCOPED_TRACE(bone);
    const int was = Voxels(before, bone + "/Attach/Model"), is = Voxels(after, bone + "/Attach/Model");
    EXPECT_GT(was, 0);
    EXPECT_LT(is, was) << "chunks knocked out";
    // Integer division: a part of 103 voxels must keep at least 26. A model that is gone reads -1
    // and fails here, although it passes the check above.
    EXPECT_GT(is, was / 4) << "a few chunks, not the whole part";
    const Json* attach = Find(after, bone + "/Attach");
    const Json* model = Find(after, bone + "/Attach/Model");
    ASSERT_TRUE(attach && model);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR((*model)["position"][i].get<double>(), (*attach)["position"][i].get<double>(), 0.01);
  }
  // Exact equality, so a single lost voxel fails. These are the struck chest's neighbour and the
  // opposite-side twins of the struck forearm and thigh.
  for (const std::string& bone : {body + "/Spine", chest + "/UpperArm_L/LowerArm_L", body + "/UpperLeg_R"})
    EXPECT_EQ(Voxels(after, bone + "/Attach/Model"), Voxels(before, bone + "/Attach/Model")) << bone << " untouched";
  EXPECT_GT(Height(after, body), 0.9) << "still standing";
}

}  // namespace
