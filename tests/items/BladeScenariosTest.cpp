// The blade and machine scenarios end to end, judged on their dumps: what a blow, the saw bench
// and the wind leave of a doll.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Assets.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kDoll = "Doll_red/";

struct Dump {
  Json json;
  const Json* Object(const std::string& path) const {
    for (const auto& o : json["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  const Json* Component(const std::string& path, const std::string& type) const {
    if (const Json* o = Object(path))
      for (const auto& c : (*o)["components"])
        if (c["type"] == type) return &c;
    return nullptr;
  }
  bool Enabled(const std::string& path, const std::string& type) const {
    const Json* c = Component(path, type);
    EXPECT_NE(c, nullptr) << type << " on " << path;
    return c && c->value("enabled", false);
  }
  float X(const std::string& path) const {
    const Json* o = Object(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? (*o)["position"][0].get<float>() : 0.0f;
  }
  // Bone part (its attachment's path without "/Attach") -> HP and voxel count, for the parts
  // still on the scenario's doll.
  struct Part {
    float hp = 0;
    int voxels = -1;  // -1: the part's model is gone
  };
  std::map<std::string, Part> DollParts() const {
    std::map<std::string, Part> parts;
    for (const auto& o : json["objects"]) {
      const std::string path = o["path"];
      if (!path.starts_with(kDoll)) continue;
      const size_t at = path.rfind("/Attach");
      if (at == std::string::npos) continue;
      const std::string bone = path.substr(0, at);
      for (const auto& c : o["components"]) {
        if (c["type"] == "RagdollAttachBone") parts[bone].hp = c["hp_path"].get<float>();
        if (c["type"] == "VoxelObject") parts[bone].voxels = c["voxelCount"].get<int>();
      }
    }
    return parts;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& o : json["objects"])
      if (std::string(o["path"]).starts_with(prefix) && std::string(o["path"]).find('/') == std::string::npos) ++n;
    return n;
  }
  // Torn-off parts: attachments broken away from the doll.
  int TornOff() const {
    int n = 0;
    for (const auto& o : json["objects"]) {
      if (std::string(o["path"]).starts_with(kDoll)) continue;
      for (const auto& c : o["components"])
        if (c["type"] == "RagdollAttachBone" && c["is_break"].get<bool>()) ++n;
    }
    return n;
  }
};

class BladeScenariosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Engine::Assets::Exists("templates/katana.json")) GTEST_SKIP() << "the blades are not in this checkout";
  }
  void TearDown() override { std::filesystem::remove_all(out); }

  void Run(const std::string& scenario) {
    Orvik::App::ScenarioRunner::Options o;
    o.scenarioFile = (Engine::Assets::Root() / "scenarios" / (scenario + ".json")).string();
    out = o.outDir = TestSupport::TempPath("orvik-" + scenario);
    o.drawEveryFrame = false;  // only the shots are looked at
    std::filesystem::remove_all(out);
    ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  }
  Dump At(const std::string& name) const {
    std::ifstream in(out / (name + ".json"));
    EXPECT_TRUE(in) << name;
    return Dump{in ? Json::parse(in) : Json::object()};
  }

  std::filesystem::path out;
};

// A knife swung across a doll's chest: the parts it meets lose HP and voxels, blood shows, and
// the doll keeps all its limbs.
TEST_F(BladeScenariosTest, ABladeStrikeCarvesTheStruckPartsAndBleeds) {
  Run("blade_strike");
  const auto before = At("before").DollParts();
  const Dump end = At("end");
  const auto after = end.DollParts();
  ASSERT_EQ(before.size(), after.size()) << "no limb lost";
  int struck = 0;
  for (const auto& [bone, part] : before) {
    ASSERT_TRUE(after.contains(bone)) << bone;
    EXPECT_EQ(part.hp, 100) << bone;
    const auto& now = after.at(bone);
    if (now.hp < part.hp) {
      ++struck;
      EXPECT_LT(now.voxels, part.voxels) << bone << " lost HP but no voxels";
    }
  }
  EXPECT_GE(struck, 1);
  EXPECT_EQ(end.TornOff(), 0);
  EXPECT_GE(end.Count("Blood_impact"), 1) << "blood at the cut";
}

// A katana swung hard across a doll's shoulders tears a limb off.
TEST_F(BladeScenariosTest, AHardBlowSeversALimb) {
  Run("limb_severed");
  EXPECT_EQ(At("before").TornOff(), 0);
  const Dump end = At("end");
  EXPECT_GE(end.TornOff(), 1);
  EXPECT_GE(end.Count("Blood_impact"), 1);
}

// The saw bench is off with its guard up until the doll lands on it; on, the cutting collider
// replaces the guard, the trap is spent and the doll is cut; four seconds after the last bone
// came near it is off again and the trap armed.
TEST_F(BladeScenariosTest, TheSawBenchSwitchesOnForADollAndOffAgain) {
  Run("saw_machine");
  struct Stage {
    const char* dump;
    bool on;
  } stages[] = {{"before", false}, {"on", true}, {"running", true}, {"off", false}};
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.dump);
    const Dump d = At(s.dump);
    EXPECT_EQ(d.Enabled("SawBench/Blade", "BoxCollider"), s.on);
    EXPECT_EQ(d.Enabled("SawBench/Guard", "BoxCollider"), !s.on);
    const Json* trap = d.Component("SawBench/Trap", "TriggerTrapAction");
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ((*trap)["is_active"].get<bool>(), s.on) << "spent while on, armed while off";
  }
  int cut = 0;
  for (const auto& [bone, part] : At("running").DollParts()) cut += part.hp < 100;
  EXPECT_GE(cut, 1) << "the disc cut the doll";
}

// The fan blows the doll limp and away from it, leftward, and the push fades with distance.
TEST_F(BladeScenariosTest, TheWallFanBlowsADollAway) {
  Run("wall_fan");
  const std::string pelvis = std::string(kDoll) + "Body/Pelvis";
  const Dump before = At("before"), blowing = At("blowing"), end = At("end");
  const Json* ragdoll = blowing.Component("Doll_red/Body", "RagdollAnimator");
  const Json* posture = blowing.Component("Doll_red/Body", "ActionDragDoll");
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_NE(posture, nullptr);
  EXPECT_TRUE((*ragdoll)["freeFall"].get<bool>());
  EXPECT_TRUE((*posture)["dragging"].get<bool>());
  const float x0 = before.X(pelvis), x1 = blowing.X(pelvis), x2 = end.X(pelvis);
  EXPECT_LT(x1, x0 - 1.0f) << "blown away from the fan";
  EXPECT_LT(x2, x1 - 1.0f) << "and further on";
  EXPECT_GT(x2, -8.0f) << "the wind fades: the doll stays in the room";
}

}  // namespace
