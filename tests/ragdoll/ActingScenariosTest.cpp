#include <gtest/gtest.h>
#include "support/ShippedScenario.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/World.h"

namespace {

using Json = nlohmann::json;

// Runs a shipped scenario of dolls that act, played by touch as a player would; the folder
// goes when the test ends.
struct Played {
  std::filesystem::path out;
  explicit Played(const std::string& name) {
    Orvik::App::ScenarioRunner::Options o;
    o.scenarioFile = std::string(ORVIK_ASSET_ROOT) + "/scenarios/" + name + ".json";
    o.outDir = out = TestSupport::TempPath("orvik-" + name);
    o.drawEveryFrame = false;
    std::filesystem::remove_all(out);
    status = Orvik::App::ScenarioRunner::Run(o);
  }
  ~Played() {
    std::filesystem::remove_all(out);
    Engine::World::Get().Reset();
  }
  Json Dump(const std::string& file) const { return Json::parse(std::ifstream(out / file)); }
  std::string Log() const {
    std::ifstream in(out / "log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int status = -1;
};

using TestSupport::Find;
const Json* Component(const Json& dump, const std::string& path, const std::string& type) {
  const Json* o = Find(dump, path);
  if (!o) return nullptr;
  for (const auto& c : (*o)["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}
std::array<double, 3> Position(const Json& dump, const std::string& path) {
  const Json* o = Find(dump, path);
  if (!o) return {-99, -99, -99};
  return {(*o)["position"][0].get<double>(), (*o)["position"][1].get<double>(), (*o)["position"][2].get<double>()};
}
double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
bool Falling(const Json& dump, const std::string& doll) {
  const Json* r = Component(dump, doll + "/Body", "RagdollAnimator");
  return r && (*r)["freeFall"].get<bool>();
}

// Walked by the on-screen stick round a square: each side goes where the stick points, the doll
// stops where the stick is let go and is still standing.
TEST(ActingScenarios, TheStickWalksADollRoundASquareAndItStops) {
  Played run("doll_joystick_square");
  ASSERT_EQ(run.status, 0);
  const std::string root = "Doll_red/Body/Root", pelvis = "Doll_red/Body/Pelvis";
  const auto start = Position(run.Dump("start.json"), root), right = Position(run.Dump("right.json"), root),
             away = Position(run.Dump("away.json"), root), left = Position(run.Dump("left.json"), root),
             release = Position(run.Dump("release.json"), root), stopped = Position(run.Dump("stopped.json"), root);
  EXPECT_GT(right[0] - start[0], 2.0) << "right";
  EXPECT_GT(away[2] - right[2], 2.0) << "away from the camera";
  EXPECT_LT(left[0] - away[0], -2.0) << "left";
  EXPECT_LT(release[2] - left[2], -2.0) << "back toward the camera";
  EXPECT_LT(Distance(release, start), 1.0) << "round the square to about where it began";
  const Json end = run.Dump("end.json");
  EXPECT_LT(Distance(stopped, Position(end, root)), 0.02) << "stopped within 0.65 s of the release";
  EXPECT_FALSE(Falling(end, "Doll_red"));
  EXPECT_GT(Position(end, pelvis)[1], 0.8) << "standing";
  const Json* gc = Component(end, "GameController", "GameController");
  ASSERT_TRUE(gc);
  EXPECT_TRUE((*gc)["is_joystick_control"].get<bool>());
}

// Claim: the doll walks to the knife and holds it in its hand, keeps it walking, lets go when
// knocked down and holds it again once up.
TEST(ActingScenarios, AClaimingDollFetchesTheKnifeAndKeepsIt) {
  Played run("doll_claim_knife");
  ASSERT_EQ(run.status, 0);
  const std::string hand = "Doll_red/Body/Pelvis/Spine/Chest/UpperArm_R/LowerArm_R/Hand_R/EquipAttach";
  const std::string zone = "Doll_red/Body/Pelvis/GrabZone";
  for (const char* file : {"holding.json", "walked.json", "again.json"}) {
    SCOPED_TRACE(file);
    const Json d = run.Dump(file);
    const Json* equipment = Component(d, zone, "RagdollEquipment");
    ASSERT_TRUE(equipment);
    EXPECT_EQ((*equipment)["equip_Status"], "Equiped");
    const Json* knife = Component(d, "Knife", "DraggerItem");
    ASSERT_TRUE(knife);
    EXPECT_EQ((*knife)["statusEquipment"], "Equiped");
    EXPECT_LT(Distance(Position(d, "Knife/Grip"), Position(d, hand)), 0.05) << "the grip is in the hand";
  }
  const Json down = run.Dump("down.json");
  EXPECT_TRUE(Falling(down, "Doll_red"));
  EXPECT_EQ((*Component(down, "Knife", "DraggerItem"))["statusEquipment"], "None") << "let go when knocked down";
  EXPECT_NE(run.Log().find("claim item OnTriggerEnter None"), std::string::npos);
}

// Two dolls on auto attack close in and fight until one is knocked down.
TEST(ActingScenarios, TwoDollsOnAutoAttackFightUntilOneFalls) {
  Played run("doll_fistfight");
  ASSERT_EQ(run.status, 0);
  const Json first = run.Dump("fight_04.json");
  EXPECT_LT(Distance(Position(first, "Doll_red/Body/Root"), Position(first, "Doll_blue/Body/Root")), 1.0)
      << "they met";
  bool fell = false;
  for (int t = 4; t < 20; t += 2) {
    char name[32];
    std::snprintf(name, sizeof name, "fight_%02d.json", t);
    const Json d = run.Dump(name);
    fell = fell || Falling(d, "Doll_red") || Falling(d, "Doll_blue");
  }
  EXPECT_TRUE(fell);
}

// A doll with a pistol, on auto attack, aims at the other doll across the room and shoots it.
TEST(ActingScenarios, ADollWithAPistolShootsTheOther) {
  Played run("doll_pistol_shoot");
  ASSERT_EQ(run.status, 0);
  const Json holding = run.Dump("holding.json"), end = run.Dump("end.json");
  EXPECT_EQ((*Component(holding, "Pistol", "DraggerItem"))["statusEquipment"], "Equiped");
  EXPECT_EQ((*Component(holding, "Pistol", "ProjectilesAction"))["shotCount"], 0);
  EXPECT_GT((*Component(end, "Pistol", "ProjectilesAction"))["shotCount"].get<int>(), 4);
  double lost = 0;
  for (const auto& o : end["objects"])
    if (o["path"].get<std::string>().starts_with("Doll_blue/"))
      for (const auto& c : o["components"])
        if (c["type"] == "RagdollAttachBone") lost += 100 - c["hp_path"].get<double>();
  EXPECT_GT(lost, 20) << "the shots hurt the other doll";
}

// The firearm bar's auto aim turns automatic fire on, and the pistol fires by itself.
TEST(ActingScenarios, AutoAimFromTheBarTurnsAutomaticFireOn) {
  Played run("firearm_auto_aim");
  ASSERT_EQ(run.status, 0);
  const Json first = run.Dump("before.json"), last = run.Dump("after.json");
  const Json* before = Component(first, "Pistol", "ProjectilesAction");
  const Json* after = Component(last, "Pistol", "ProjectilesAction");
  ASSERT_TRUE(before && after);
  EXPECT_FALSE((*before)["isAutoFire"].get<bool>());
  EXPECT_TRUE((*after)["auto_aim"].get<bool>());
  EXPECT_TRUE((*after)["isAutoFire"].get<bool>());
  EXPECT_GT((*after)["shotCount"].get<int>(), 2);
  EXPECT_NE(run.Log().find("auto aim "), std::string::npos);
}

}  // namespace
