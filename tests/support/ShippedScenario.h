#pragma once
// Runs the game's shipped scenarios (assets/scenarios/) from tests, drawing only their shots, and
// reads what they leave: dumps, shots, the log's counts. The output folder goes with the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Assets.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "support/TempDir.h"

namespace TestSupport {

using Json = nlohmann::json;

struct ShippedRun {
  std::filesystem::path out;
  explicit ShippedRun(const std::string& name) {
    Orvik::App::ScenarioRunner::Options o;
    o.scenarioFile = std::string(ORVIK_ASSET_ROOT) + "/scenarios/" + name + ".json";
    o.outDir = out = TempPath("orvik-" + name);
    o.drawEveryFrame = false;  // only the shots are looked at
    std::filesystem::remove_all(out);
    status = Orvik::App::ScenarioRunner::Run(o);
  }
  ~ShippedRun() {
    std::filesystem::remove_all(out);
    Engine::World::Get().Reset();
  }
  Json Dump(const std::string& file) const { return Json::parse(std::ifstream(out / file)); }
  bool Shot(const std::string& file) const { return std::filesystem::exists(out / file); }
  int status = -1;
};

// The dumped object at `path`, or null.
inline const Json* Find(const Json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
// The dumped component of `type` on a dumped object, or null.
inline const Json* Component(const Json& object, const std::string& type) {
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}
inline int Count(const Json& dump, const std::function<bool(const Json&)>& match) {
  int n = 0;
  for (const auto& o : dump["objects"]) n += match(o) ? 1 : 0;
  return n;
}
inline int Named(const Json& dump, const std::string& name) {
  return Count(dump, [&](const Json& o) { return o["name"] == name; });
}
// Every body is inside the room: above the floor's underside, within the walls and the ceiling.
inline void ExpectAllBodiesInTheRoom(const Json& dump) {
  for (const auto& o : dump["objects"]) {
    if (!Component(o, "RigidBody")) continue;
    const float x = o["position"][0], y = o["position"][1], z = o["position"][2];
    if (y < -100) continue;  // list pictures are drawn far below the room
    EXPECT_TRUE(std::abs(x) < 11 && y > -0.5f && y < 9 && z > -7 && z < 12) << o["path"] << " left the room";
  }
}

// A fixture that runs one scenario a test, which must finish clean and leave every shot it takes.
class ShippedScenarioTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(out); }

  void Run(const std::string& scenario, std::initializer_list<const char*> shots) {
    Engine::Templates::ClearCache();
    Orvik::App::ScenarioRunner::Options o;
    o.scenarioFile = (Engine::Assets::Root() / "scenarios" / (scenario + ".json")).string();
    out = o.outDir = TempPath("orvik-" + scenario);
    o.drawEveryFrame = false;  // only the shots are looked at
    std::filesystem::remove_all(out);
    ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
    const Json summary = Json::parse(std::ifstream(out / "summary.json"));
    EXPECT_EQ(summary["log"]["error"], 0);
    EXPECT_EQ(summary["log"]["warning"], 0);
    for (const char* png : shots) EXPECT_TRUE(std::filesystem::exists(out / png)) << png;
  }
  Json Dump(const std::string& name) const { return Json::parse(std::ifstream(out / (name + ".json"))); }

  std::filesystem::path out;
};

}  // namespace TestSupport
