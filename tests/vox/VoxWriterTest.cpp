#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "vox/VoxReader.h"
#include "vox/VoxWriter.h"

using VoxReader::VoxWriter;

TEST(VoxWriter, SceneRoundTripsThroughTheReader) {
  for (int version : {150, 200}) {
    SCOPED_TRACE(version);
    VoxWriter w;
    w.SetVersion(version);
    w.SetColor(1, {10, 20, 30, 255});
    w.SetColor(255, {200, 100, 50, 128});
    const int torso = w.AddModel({4, 3, 5}, {{0, 0, 0, 1}, {3, 2, 4, 255}, {1, 1, 1, 1}});
    const int head = w.AddModel({2, 2, 2}, {{1, 0, 1, 255}});
    const int body = w.AddGroup(VoxWriter::RootGroup, {10, 0, -2}, "body");
    const int inner = w.AddGroup(body, {0, 5, 0});
    w.AddInstance(torso, body, {1, 2, 3}, "torso");
    w.AddInstance(head, inner, {-1, -1, -1}, "head", true);
    w.AddInstance(torso, VoxWriter::RootGroup, {0, 0, 0});

    auto file = VoxReader::Read(std::span<const uint8_t>(w.Write()));
    EXPECT_EQ(file->VersionNumber(), version);
    EXPECT_EQ(file->Palette()->Colors()[0], glm::vec4(10, 20, 30, 255));
    EXPECT_EQ(file->Palette()->Colors()[254], glm::vec4(200, 100, 50, 128));
    ASSERT_EQ(file->Models().size(), 3u);
    const auto& t = *file->Models()[0];
    EXPECT_EQ(t.Id(), torso);
    EXPECT_EQ(t.Name(), std::optional<std::string>("torso"));
    EXPECT_EQ(t.Position(), glm::vec3(11, 2, 1));
    EXPECT_EQ(t.Size(), glm::vec3(4, 3, 5));
    ASSERT_EQ(t.Voxels().size(), 3u);
    EXPECT_EQ(t.Voxels()[1].Position, glm::vec3(3, 2, 4));
    EXPECT_EQ(t.Voxels()[1].Color, glm::vec4(200, 100, 50, 128));
    EXPECT_FALSE(t.IsCopy());
    const auto& h = *file->Models()[1];
    EXPECT_EQ(h.Id(), head);
    EXPECT_EQ(h.Position(), glm::vec3(9, 4, -3));
    const auto& again = *file->Models()[2];
    EXPECT_EQ(again.Id(), torso);
    EXPECT_TRUE(again.IsCopy());
    EXPECT_FALSE(again.Name().has_value());
  }
}

TEST(VoxWriter, WithoutInstancesWritesTheNodelessLayout) {
  VoxWriter w;
  w.AddModel({1, 1, 1}, {{0, 0, 0, 3}});
  w.AddModel({2, 1, 1}, {{1, 0, 0, 4}});
  auto file = VoxReader::Read(std::span<const uint8_t>(w.Write()));
  for (const auto& c : file->Chunks()) {
    EXPECT_NE(c->Type(), VoxReader::ChunkType::TransformNode);
  }
  ASSERT_EQ(file->Models().size(), 2u);
  EXPECT_EQ(file->Models()[1]->Id(), 1);
  EXPECT_EQ(file->Models()[1]->Position(), glm::vec3(0));
}

TEST(VoxWriter, SavedFileReadsBackFromDisk) {
  VoxWriter w;
  w.AddInstance(w.AddModel({2, 2, 2}, {{1, 1, 1, 2}}), VoxWriter::RootGroup, {0, 0, 1}, "cube");
  const auto path = TestSupport::TempPath("orvik_writer_test.vox");
  std::string error;
  ASSERT_TRUE(w.Save(path.string(), &error)) << error;
  auto file = VoxReader::Read(path.string(), false);
  EXPECT_EQ(*file->Models()[0]->Name(), "cube");
  std::filesystem::remove(path);
  EXPECT_FALSE(w.Save("/no/such/dir/x.vox", &error));
  EXPECT_EQ(error, "Could not write '/no/such/dir/x.vox'.");
}

TEST(VoxWriter, RefusesWhatMagicaVoxelCouldNotOpen) {
  VoxWriter w;
  EXPECT_THROW(w.AddModel({0, 1, 1}, {}), std::invalid_argument);
  EXPECT_THROW(w.AddModel({257, 1, 1}, {}), std::invalid_argument);
  EXPECT_THROW(w.AddModel({2, 2, 2}, {{2, 0, 0, 1}}), std::invalid_argument);
  EXPECT_THROW(w.AddModel({2, 2, 2}, {{0, 0, 0, 0}}), std::invalid_argument);
  EXPECT_THROW(w.AddInstance(0, VoxWriter::RootGroup, {0, 0, 0}), std::invalid_argument);
  const int m = w.AddModel({1, 1, 1}, {});
  EXPECT_THROW(w.AddInstance(m, 5, {0, 0, 0}), std::invalid_argument);
  EXPECT_THROW(w.AddGroup(3, {0, 0, 0}), std::invalid_argument);
  EXPECT_THROW(w.SetColor(0, {}), std::invalid_argument);
}
