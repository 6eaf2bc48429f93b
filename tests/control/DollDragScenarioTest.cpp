#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kHead = "Doll_red/Body/Pelvis/Spine/Chest/Head";
constexpr const char* kPelvis = "Doll_red/Body/Pelvis";
constexpr const char* kFeet[] = {"Doll_red/Body/Pelvis/UpperLeg_L/LowerLeg_L/Foot_L",
                                 "Doll_red/Body/Pelvis/UpperLeg_R/LowerLeg_R/Foot_R"};

const Json* Find(const Json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// One state of the run: object positions and the doll's posture flags.
struct Frame {
  Json dump;
  float X(const std::string& path) const { return At(path)["position"][0].get<float>(); }
  float Y(const std::string& path) const { return At(path)["position"][1].get<float>(); }
  float Z(const std::string& path) const { return At(path)["position"][2].get<float>(); }
  bool Active(const std::string& path) const { return At(path)["active"].get<bool>(); }
  const Json& Component(const std::string& path, const std::string& type) const {
    for (const auto& c : At(path)["components"])
      if (c["type"] == type) return c;
    ADD_FAILURE() << "no " << type << " on " << path;
    static const Json none = Json::object();
    return none;
  }
  bool FreeFall() const { return Component("Doll_red/Body", "RagdollAnimator").value("freeFall", false); }
  bool Dragging() const { return Component("Doll_red/Body", "ActionDragDoll").value("dragging", false); }
  float LowestFoot() const { return std::min(Y(kFeet[0]), Y(kFeet[1])); }
  Engine::Vector3 LinePoint(int i) const {
    const Json& p = Component("Dragging/LineJoint", "LineRenderer")["positions"][i];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  // Pixel (column, row from the top) of a world point in a w x h shot from the scene camera.
  Engine::Vector2 Pixel(const Engine::Vector3& world, int w, int h) const {
    const Json& cam = At("Main Camera");
    const Engine::Vector3 c(cam["position"][0].get<float>(), cam["position"][1].get<float>(),
                            cam["position"][2].get<float>());
    const Engine::Quaternion q = Engine::Euler(cam["rotation"][0].get<float>(), cam["rotation"][1].get<float>(),
                                               cam["rotation"][2].get<float>());
    const Engine::Vector3 local = glm::inverse(q) * (world - c);
    const float tanHalf = std::tan(glm::radians(Component("Main Camera", "Camera")["fieldOfView"].get<float>() / 2));
    const float aspect = float(w) / float(h);
    const float nx = local.x / (local.z * tanHalf * aspect), ny = local.y / (local.z * tanHalf);
    return {(nx + 1) / 2 * float(w), (1 - (ny + 1) / 2) * float(h)};
  }

 private:
  const Json& At(const std::string& path) const {
    if (const Json* o = Find(dump, path)) return *o;
    ADD_FAILURE() << "no " << path << " in the dump";
    static const Json none = {{"position", {0, 0, 0}}, {"active", false}, {"components", Json::array()}};
    return none;
  }
};

class DollScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Engine::Assets::Exists("templates/Doll_red.json"))
      GTEST_SKIP() << "the game dolls are not in this checkout";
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
  Frame At(const std::string& dump) const {
    std::ifstream in(out / (dump + ".json"));
    EXPECT_TRUE(in) << dump;
    return Frame{in ? Json::parse(in) : Json::object()};
  }

  // How far the colours of two shots differ at most within a few pixels of a point.
  int Contrast(const std::string& a, const std::string& b, Engine::Vector2 at) const {
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* one = stbi_load((out / a).string().c_str(), &w, &h, &n, 3);
    unsigned char* two = stbi_load((out / b).string().c_str(), &w2, &h2, &n, 3);
    int most = -1;
    if (one && two && w == w2 && h == h2) {
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
          const int x = int(at.x) + dx, y = int(at.y) + dy;
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
          most = std::max(most, std::abs(one[i] - two[i]) + std::abs(one[i + 1] - two[i + 1]) +
                                    std::abs(one[i + 2] - two[i + 2]));
        }
    }
    if (one) stbi_image_free(one);
    if (two) stbi_image_free(two);
    return most;
  }

  std::filesystem::path out;
};

// Taken by the head and carried across the room, the doll goes limp and hangs from the grip
// on the guide line; let go, it drops to the floor over there.
TEST_F(DollScenarioTest, ADollCarriedByTheHeadHangsLimpAndDropsWhenLetGo) {
  Run("doll_drag");
  EXPECT_TRUE(std::filesystem::exists(out / "mid_drag.png"));
  const Frame standing = At("standing"), mid = At("mid_drag"), hanging = At("hanging"), dropped = At("dropped"),
              end = At("state");
  EXPECT_FALSE(standing.FreeFall());
  EXPECT_GT(standing.Y(kHead), 1.45f) << "standing before the grab";

  for (const Frame* held : {&mid, &hanging}) {
    EXPECT_TRUE(held->FreeFall()) << "limp while held";
    EXPECT_TRUE(held->Dragging());
    EXPECT_TRUE(held->Active("Dragging/LineJoint")) << "the guide line shows";
    EXPECT_TRUE(held->Active("Dragging/FingerAnchor"));
    EXPECT_GT(held->LowestFoot(), 0.3f) << "off the floor";
    EXPECT_LT(held->Y(kHead), held->Y("Dragging/FingerAnchor")) << "hanging below the finger";
  }
  EXPECT_GT(mid.Y(kHead), standing.Y(kHead) + 0.4f) << "lifted by the head";
  // The line is drawn: halfway between the finger and the grip, over the bare wall of the
  // shot before the grab, the mid-drag shot shows it.
  const Engine::Vector2 halfway = mid.Pixel((mid.LinePoint(0) + mid.LinePoint(1)) * 0.5f, 1280, 720);
  EXPECT_GT(Contrast("mid_drag.png", "standing.png", halfway), 60) << "at " << halfway.x << ", " << halfway.y;
  EXPECT_LT(glm::distance(mid.LinePoint(1), Engine::Vector3(mid.X(kHead), mid.Y(kHead), mid.Z(kHead))), 0.4f)
      << "the line ends at the grip on the head";
  const float dx = hanging.X(kHead) - hanging.X("Dragging/FingerAnchor");
  const float dy = hanging.Y(kHead) - hanging.Y("Dragging/FingerAnchor");
  EXPECT_LT(std::hypot(dx, dy), 2.2f) << "on the joint, swinging";
  EXPECT_GT(hanging.X(kPelvis), 1.0f) << "carried across to the right";

  EXPECT_FALSE(dropped.Dragging());
  EXPECT_FALSE(dropped.Active("Dragging/LineJoint"));
  EXPECT_FALSE(dropped.Active("Dragging/FingerAnchor"));
  EXPECT_LT(dropped.Y(kPelvis), 0.5f) << "fell to the floor";
  EXPECT_LT(dropped.Y(kHead), 0.6f);
  EXPECT_GT(dropped.X(kPelvis), 1.0f) << "where it was carried";
  EXPECT_FALSE(end.Dragging());
}

// A crate thrown at a standing doll's chest strikes it hard: the struck parts lose HP, blood
// flies, the doll goes down and stays down while it recovers; the crate glances off toward the
// camera.
TEST_F(DollScenarioTest, ACrateThrownAtAStandingDollKnocksItDown) {
  Run("crate_at_doll");
  EXPECT_TRUE(std::filesystem::exists(out / "hit.png"));
  const Frame before = At("before"), mid = At("mid_drag"), release = At("release"), hit = At("hit"),
              end = At("state");
  EXPECT_TRUE(mid.Active("Dragging/LineJoint"));
  EXPECT_GT(mid.Y("Crate"), 1.5f) << "swung up on the finger";
  EXPECT_FALSE(mid.FreeFall()) << "the doll is not what the finger holds";

  EXPECT_LT(release.X("Crate"), before.X(kPelvis) - 1.5f) << "let go well short of the doll";
  EXPECT_GT(hit.X("Crate"), before.X(kPelvis) - 0.6f) << "reached the doll";
  EXPECT_GT(hit.Y("Crate"), 1.0f) << "at chest height";
  // Flying free it kept the depth of its drag plane; only the doll can have pushed it out.
  EXPECT_LT(end.Z("Crate"), release.Z("Crate") - 0.3f) << "glanced off toward the camera";

  const float chest = end.Component("Doll_red/Body/Pelvis/Spine/Chest/Attach", "RagdollAttachBone")["hp_path"];
  EXPECT_LT(chest, 100.0f) << "bruised";
  EXPECT_GT(chest, 80.0f) << "a crate only bruises";
  bool blood = false;
  for (const auto& o : hit.dump["objects"]) blood = blood || o["path"] == "Blood_impact_large_red";
  EXPECT_TRUE(blood) << "a large splash where it struck";
  EXPECT_TRUE(hit.Component("Doll_red/Body", "ActionRagdollDamageReciver")["isGetDamage"].get<bool>());
  EXPECT_TRUE(end.FreeFall()) << "knocked down, and kept down while it recovers";
  EXPECT_LT(end.Y(kPelvis), 0.4f) << "lying";
}

}  // namespace
