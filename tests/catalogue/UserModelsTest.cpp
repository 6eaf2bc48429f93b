// The MY MODELS category: the models folder looked at, each file an entry with its own item,
// a broken file listed with its error, looks repeated without piling up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalogue/UserModels.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "support/TempDir.h"
#include "vox/VoxFiles.h"

namespace {

namespace fs = std::filesystem;
using Orvik::Data::UserModels;
using namespace Orvik::Data::SO;

void Save(const fs::path& p, const VoxFiles::Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class UserModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir);
    Engine::Settings::SetDirectory(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    UserModels::ForgetLooks();  // and the templates of this test's files
    Engine::Settings::SetDirectory({});
    Engine::World::Get().Reset();
  }
  const fs::path dir = TestSupport::TempPath("user-models");
};

TEST_F(UserModelsTest, EachFileIsAnEntryAndABrokenOneSaysWhy) {
  EXPECT_EQ(UserModels::Folder(), dir / "models");
  DataSandBox data;
  auto tools = std::make_shared<CategorySO>();
  tools->id = "tools";
  tools->order = 5;
  data.categorys.push_back(tools);
  UserModels::Refresh(data);  // an empty folder is made so the player finds it
  ASSERT_TRUE(fs::is_directory(dir / "models"));

  Save(dir / "models" / "Small Box.vox", VoxFiles::File({VoxFiles::Box(4, 4, 4, 1), VoxFiles::Rgba()}));
  Save(dir / "models" / "tall.VOX", VoxFiles::File({VoxFiles::Box(4, 4, 8, 1), VoxFiles::Rgba()}));
  Save(dir / "models" / "broken.vox", {'V', 'O', 'X', ' ', 150, 0, 0, 0, 'M', 'A', 'I', 'N'});
  std::ofstream(dir / "models" / "notes.txt") << "not a model";
  const auto entries = UserModels::Refresh(data);
  UserModels::Refresh(data);  // looked at again: replaced, not added

  ASSERT_EQ(data.categorys.size(), 2u);
  const auto& mine = data.categorys.back();
  EXPECT_EQ(mine->id, "my_models");
  EXPECT_GT(mine->order, tools->order) << "after the game's own categories";
  std::vector<std::string> ids;
  for (const auto& i : mine->GetItems()) ids.push_back(i->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"my_broken", "my_small_box", "my_tall"}));
  EXPECT_EQ(data.items.size(), 3u);

  const auto broken = data.FindItem("my_broken");
  EXPECT_TRUE(broken->templateDrag.empty());
  EXPECT_NE(broken->error.find("end of data"), std::string::npos) << broken->error;

  // The item: destructible, dragged, heavier for more voxels of the same size.
  ASSERT_EQ(entries.size(), 3u);
  const auto& small = entries[1];
  const auto& tall = entries[2];
  EXPECT_EQ(small.voxels, 64);
  EXPECT_FLOAT_EQ(small.objectScale, tall.objectScale) << "both at the largest voxel size";
  EXPECT_FLOAT_EQ(tall.mass, 2 * small.mass);
  Engine::GameObject* o = Engine::Templates::Instantiate(data.FindItem("my_tall")->templateDrag);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->layer(), 15);
  EXPECT_EQ(o->tag(), "item");
  ASSERT_TRUE(o->GetComponent<Engine::RigidBody>());
  EXPECT_FLOAT_EQ(o->GetComponent<Engine::RigidBody>()->mass(), tall.mass);
  EXPECT_TRUE(fs::exists(dir / "models" / "tall_0.txt")) << "fragments cut when the file was first seen";
  Engine::World::Destroy(o);

  // A file taken away leaves the list and its templates.
  fs::remove(dir / "models" / "tall.VOX");
  UserModels::Refresh(data);
  EXPECT_FALSE(data.FindItem("my_tall"));
  std::string error;
  EXPECT_FALSE(Engine::Templates::Load(tall.templateDrag, error));
}

}  // namespace
