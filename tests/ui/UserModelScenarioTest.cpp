// A player's own model, end to end: written into the models folder as a voxel editor would
// save it, listed under MY MODELS beside a broken file, dragged out of the list, shot and blown
// to pieces like the game's own destructible things.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "support/ShippedScenario.h"
#include "support/TempDir.h"
#include "vox/VoxFiles.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::Component;
using TestSupport::Find;

int VoxelCount(const json& dump, const std::string& path) {
  const json* o = Find(dump, path);
  if (!o) return -1;
  const json* v = Component(*o, "VoxelObject");
  return v ? (*v)["voxelCount"].get<int>() : -1;
}

TEST(UserModelScenario, DraggedInFromMyModelsThenShotAndBlownToPieces) {
  const fs::path data = TestSupport::TempPath("user-model-data");
  fs::remove_all(data);
  fs::create_directories(data / "models");
  Engine::Settings::SetDirectory(data);
  const auto tower = VoxFiles::EditorTower();
  std::ofstream(data / "models" / "tower.vox", std::ios::binary)
      .write(reinterpret_cast<const char*>(tower.data()), static_cast<std::streamsize>(tower.size()));
  std::ofstream(data / "models" / "wreck.vox", std::ios::binary)
      .write(reinterpret_cast<const char*>(tower.data()), static_cast<std::streamsize>(tower.size() / 2));

  Engine::Templates::ClearCache();
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::string(ORVIK_TEST_DATA) + "/scenarios/user_model_break.json";
  o.outDir = TestSupport::TempPath("orvik-user-model");
  o.drawEveryFrame = false;  // only the shots are looked at
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  const json summary = json::parse(std::ifstream(o.outDir / "summary.json"));
  EXPECT_EQ(summary["log"]["error"], 0);

  // The list: the model with its picture, the broken file with its error.
  const json list = json::parse(std::ifstream(o.outDir / "list.json"));
  const json* wreckError = nullptr;
  bool towerSlot = false;
  for (const auto& obj : list["objects"]) {
    const std::string path = obj["path"];
    towerSlot = towerSlot || obj["name"] == "Slot_my_tower";
    if (path.ends_with("Slot_my_wreck/Error") && obj["active"].get<bool>()) wreckError = Component(obj, "UiText");
  }
  EXPECT_TRUE(towerSlot);
  ASSERT_TRUE(wreckError) << "a broken file is listed, saying why";
  EXPECT_NE((*wreckError)["text"].get<std::string>().find("end of data"), std::string::npos);

  // Dragged in: a destructible item made of the merged scene.
  const std::string item = "Scene/Container/UserModel_tower";
  const json placed = json::parse(std::ifstream(o.outDir / "placed.json"));
  const json* root = Find(placed, item);
  ASSERT_TRUE(root) << "dragged out of the list into the sandbox";
  EXPECT_EQ((*root)["layer"], 15);
  EXPECT_EQ((*root)["tag"], "item");
  EXPECT_TRUE(Component(*root, "DraggerItem"));
  const json* body = Component(*root, "RigidBody");
  ASSERT_TRUE(body);
  const json* model = Find(placed, item + "/VoxelModel 0");
  ASSERT_TRUE(model);
  EXPECT_EQ((*model)["layer"], 15);
  ASSERT_TRUE(Component(*model, "MeshCollider"));
  EXPECT_EQ((*Component(*model, "MeshCollider"))["convex"], true);
  const int whole = 8 * 8 * 3 + 4 * 6 * 8 + 6 * 6 * 2;
  EXPECT_EQ(VoxelCount(placed, item), whole) << "all three models of the scene, merged";
  EXPECT_LT((*root)["position"][1].get<float>(), 1.5f) << "resting on the floor, not hanging";
  EXPECT_TRUE(fs::exists(data / "models" / "tower_0.txt")) << "fragments kept beside the model";

  // Shot, then blown apart: voxels gone and fragments flying on their own.
  const json shot = json::parse(std::ifstream(o.outDir / "shot.json"));
  const json after = json::parse(std::ifstream(o.outDir / "after.json"));
  const int afterShot = VoxelCount(shot, item), afterBlast = VoxelCount(after, item);
  EXPECT_LT(afterShot, whole) << "the rifle carves it";
  EXPECT_LT(afterBlast, afterShot) << "the bomb carves it further";
  int loose = 0;
  for (const auto& obj : after["objects"]) {
    const std::string path = obj["path"];
    if (path.starts_with("Scene/Container/UserModel_tower Fragment ") && obj["active"].get<bool>()) ++loose;
  }
  EXPECT_GE(loose, 3) << "pieces released into the scene";
  for (const char* png : {"my_models.png", "placed.png", "shot.png", "blast.png", "after.png"})
    EXPECT_TRUE(fs::exists(o.outDir / png)) << png;

  fs::remove_all(o.outDir);
  fs::remove_all(data);
  Engine::Settings::SetDirectory({});
  Engine::World::Get().Reset();
}

}  // namespace
