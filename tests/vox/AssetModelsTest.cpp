/*
 * Takes each .vox file lying directly in assets/models from the reader through a voxel grid to a
 * mesh, so a model that cannot be read, or gives no vertices, fails under its own path. One totem
 * is then checked for the names, ids and places of its parts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "vox/VoxReader.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxToVoxelData.h"

// The generated models committed under assets/models read and mesh; the totem's scene graph
// comes out as written by the content generator.
TEST(AssetModels, EveryCommittedModelReadsAndMeshes) {
  const auto dir = std::filesystem::path(ORVIK_ASSET_ROOT) / "models";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".vox") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    auto file = VoxReader::Read(std::filesystem::relative(entry.path(), ORVIK_ASSET_ROOT).string(), true);
    ASSERT_FALSE(file->Models().empty());
    for (const auto& m : file->Models()) {
      auto grid = VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*m);
      VoxelDestruction::MeshBuilderSafe b;
      b.StartMeshDrawing(grid, Engine::Allocator::Persistent);
      auto mesh = b.GetVoxelObject(false);
      ASSERT_TRUE(mesh);
      EXPECT_FALSE(mesh->vertices.empty());
    }
  }
  // Without this a folder holding no .vox files would pass, since the loop would check nothing.
  EXPECT_GE(files, 1);

  auto totem = VoxReader::Read("models/test_totem.vox", true);
  ASSERT_EQ(totem->Models().size(), 4u);
  EXPECT_EQ(*totem->Models()[2]->Name(), "head");
  // Models 2 and 3 share one id: the same model placed twice, the second flagged as the copy.
  EXPECT_EQ(totem->Models()[3]->Id(), totem->Models()[2]->Id());
  EXPECT_TRUE(totem->Models()[3]->IsCopy());
  EXPECT_EQ(totem->Models()[3]->Position(), glm::vec3(8, 0, 3));
}
