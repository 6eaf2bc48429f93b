#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "VoxFiles.h"
#include "vox/ChunkFactory.h"
#include "vox/Helper.h"
#include "vox/Palette.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxReader.h"
#include "vox/VoxWriter.h"

using namespace VoxFiles;
using VoxReader::ChunkType;

namespace {

VoxReader::VoxFilePtr ReadBytes(const Bytes& b) { return VoxReader::Read(std::span<const uint8_t>(b)); }

// One 4x4x2 model with a voxel at the origin, colour index 3.
Bytes OneModel() { return Cat({Size(4, 4, 2), Xyzi({{0, 0, 0, 3}})}); }

// A scene the way MagicaVoxel 0.99.7 saves it, with every chunk kind the format has.
Bytes FullScene() {
  Bytes note, imap, matl, layr, robj, rcam, matt, pack;
  VoxBytes::Int(pack, 2);
  VoxBytes::Int(matl, 1);
  VoxBytes::Dictionary(matl, {{"_type", "_diffuse"}, {"_rough", "0.1"}});
  VoxBytes::Int(layr, 0);
  VoxBytes::Dictionary(layr, {{"_name", "base"}});
  VoxBytes::Int(layr, -1);
  VoxBytes::Dictionary(robj, {{"_type", "_bloom"}});
  VoxBytes::Int(rcam, 0);
  VoxBytes::Dictionary(rcam, {{"_mode", "pers"}, {"_focus", "0 0 0"}});
  VoxBytes::Int(note, 1);
  VoxBytes::String(note, "hi");
  for (int i = 0; i < 256; ++i) imap.push_back(static_cast<uint8_t>(i));
  VoxBytes::Int(matt, 1);
  VoxBytes::Int(matt, 0);
  VoxBytes::Int(matt, 0);
  VoxBytes::Int(matt, 0);
  return File({VoxBytes::Chunk("PACK", pack), Size(2, 2, 2), Xyzi({{0, 0, 0, 1}, {1, 1, 1, 2}}), Size(1, 1, 1),
               Xyzi({{0, 0, 0, 5}}), Trn(0, {}, 1, {{}}, -1), Grp(1, {2, 4}),
               Trn(2, {{"_name", "left"}}, 3, {{{"_r", "4"}, {"_t", "-5 0 3"}}, {{"_t", "9 9 9"}}}), Shp(3, {0}),
               Trn(4, {{"_hidden", "1"}}, 5, {{{"_t", "7 8 9"}}}), Shp(5, {1}), VoxBytes::Chunk("LAYR", layr),
               Rgba(), VoxBytes::Chunk("MATL", matl), VoxBytes::Chunk("MATT", matt),
               VoxBytes::Chunk("rOBJ", robj), VoxBytes::Chunk("rCAM", rcam), VoxBytes::Chunk("NOTE", note),
               VoxBytes::Chunk("IMAP", imap)},
              200);
}

}  // namespace

TEST(VoxReader, ReadsASceneWithEveryChunkKind) {
  auto file = ReadBytes(FullScene());
  EXPECT_EQ(file->VersionNumber(), 200);
  std::vector<ChunkType> types;
  for (const auto& c : file->Chunks()) types.push_back(c->Type());
  const std::vector<ChunkType> expected = {
      ChunkType::Pack, ChunkType::Size, ChunkType::Voxel, ChunkType::Size, ChunkType::Voxel,
      ChunkType::TransformNode, ChunkType::GroupNode, ChunkType::TransformNode, ChunkType::ShapeNode,
      ChunkType::TransformNode, ChunkType::ShapeNode, ChunkType::Layer, ChunkType::Palette,
      ChunkType::MaterialNew, ChunkType::MaterialOld, ChunkType::Object, ChunkType::Camera, ChunkType::Note,
      ChunkType::IndexMap};
  EXPECT_EQ(types, expected);
  EXPECT_EQ(file->Chunks().back()->Content().size(), 256u);
  EXPECT_EQ(file->Chunks().back()->TotalBytes(), 12 + 256);

  ASSERT_EQ(file->Models().size(), 2u);
  const auto& a = *file->Models()[0];
  EXPECT_EQ(a.Id(), 0);
  EXPECT_EQ(a.Name(), std::optional<std::string>("left"));
  EXPECT_EQ(a.Position(), glm::vec3(-5, 0, 3));  // first frame only
  EXPECT_EQ(a.Size(), glm::vec3(2, 2, 2));
  ASSERT_EQ(a.Voxels().size(), 2u);
  EXPECT_EQ(a.Voxels()[1].Position, glm::vec3(1, 1, 1));
  EXPECT_EQ(a.Voxels()[1].GlobalPosition, glm::vec3(-5, 0, 3));
  EXPECT_EQ(a.Voxels()[1].Color, glm::vec4(1, 2, 3, 255));  // colour index 2 is palette entry 1
  const auto& b = *file->Models()[1];
  EXPECT_EQ(b.Id(), 1);
  EXPECT_FALSE(b.Name().has_value());
  EXPECT_FALSE(b.IsCopy());

  auto pack = std::dynamic_pointer_cast<const VoxReader::IPackChunk>(file->Chunks()[0]);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->ModelCount(), 2);
  auto trn = std::dynamic_pointer_cast<const VoxReader::ITransformNodeChunk>(file->Chunks()[7]);
  ASSERT_TRUE(trn);
  EXPECT_EQ(trn->FrameCount(), 2);
  EXPECT_EQ(trn->Frames()[0].Rotation, 4);
  EXPECT_EQ(trn->ReservedId(), -1);
  auto hidden = std::dynamic_pointer_cast<const VoxReader::ITransformNodeChunk>(file->Chunks()[9]);
  EXPECT_TRUE(hidden->IsHidden());
  EXPECT_FALSE(trn->IsHidden());
}

TEST(VoxReader, SceneGraphEdgeCases) {
  struct Case {
    const char* name;
    Bytes file;
    std::function<void(const VoxReader::IVoxFile&)> check;
  };
  const std::vector<Case> cases = {
      {"any signature", VoxBytes::File(150, Cat({OneModel(), Rgba()}), "ABCD"),
       [](const auto& f) { EXPECT_EQ(f.Models().size(), 1u); }},
      {"no _name, _hidden 0",
       File({OneModel(), Trn(0, {{"_hidden", "0"}}, 1, {{}}), Shp(1, {0}), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 1u);
         EXPECT_FALSE(f.Models()[0]->Name().has_value());
         auto t = f.Chunks()[2];
         EXPECT_FALSE(std::dynamic_pointer_cast<const VoxReader::ITransformNodeChunk>(t)->IsHidden());
       }},
      {"two transforms share a model",
       File({OneModel(), Trn(0, 1, "1 0 0"), Shp(1, {0}), Trn(2, 3, "2 0 0"), Shp(3, {0}), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 2u);
         EXPECT_EQ(f.Models()[0]->Id(), 0);
         EXPECT_EQ(f.Models()[1]->Id(), 0);
         EXPECT_FALSE(f.Models()[0]->IsCopy());
         EXPECT_TRUE(f.Models()[1]->IsCopy());
         EXPECT_EQ(f.Models()[1]->Position(), glm::vec3(2, 0, 0));
         EXPECT_EQ(f.Models()[1]->Voxels()[0].GlobalPosition, glm::vec3(0, -2, -1));
       }},
      {"translation adds up the parents",
       File({OneModel(), Trn(0, 1, "1 1 1"), Grp(1, {2}), Trn(2, 3, "10 -4 2"), Shp(3, {0}), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 1u);
         EXPECT_EQ(f.Models()[0]->Position(), glm::vec3(11, -3, 3));
       }},
      {"global position is centred",
       File({OneModel(), Trn(0, 1), Shp(1, {0}), Rgba()}),
       [](const auto& f) { EXPECT_EQ(f.Models()[0]->Voxels()[0].GlobalPosition, glm::vec3(-2, -2, -1)); }},
      {"order: transforms in file order, then the shape's list",
       File({OneModel(), Size(1, 1, 1), Xyzi({}), Size(2, 1, 1), Xyzi({}), Trn(0, 1), Shp(1, {2, 0}),
             Trn(2, 3), Shp(3, {1}), Trn(4, 99), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 3u);
         EXPECT_EQ(f.Models()[0]->Id(), 2);
         EXPECT_EQ(f.Models()[1]->Id(), 0);
         EXPECT_EQ(f.Models()[2]->Id(), 1);
       }},
      {"unreferenced pair is not a model",
       File({OneModel(), Size(1, 1, 1), Xyzi({{0, 0, 0, 1}}), Trn(0, 1), Shp(1, {1}), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 1u);
         EXPECT_EQ(f.Models()[0]->Id(), 1);
       }},
      {"no nodes: one model per pair at the origin",
       File({OneModel(), Size(3, 1, 1), Xyzi({{2, 0, 0, 9}}), Rgba()}),
       [](const auto& f) {
         ASSERT_EQ(f.Models().size(), 2u);
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(f.Models()[i]->Id(), i);
           EXPECT_FALSE(f.Models()[i]->Name().has_value());
           EXPECT_FALSE(f.Models()[i]->IsCopy());
           EXPECT_EQ(f.Models()[i]->Position(), glm::vec3(0));
         }
         EXPECT_EQ(f.Models()[1]->Voxels()[0].GlobalPosition, glm::vec3(0.5f, -0.5f, -0.5f));
         EXPECT_EQ(f.Models()[1]->Voxels()[0].Color, glm::vec4(8, 16, 24, 255));
       }},
      {"only a group node still counts as no nodes",
       File({OneModel(), Grp(7, {}), Rgba()}),
       [](const auto& f) { EXPECT_EQ(f.Models().size(), 1u); }},
      {"a shape with no transform yields nothing",
       File({OneModel(), Shp(1, {0}), Rgba()}),
       [](const auto& f) { EXPECT_TRUE(f.Models().empty()); }},
      {"strings are bytes, not UTF-8",
       File({OneModel(), Trn(0, 1, "", {{"_name", std::string("\xE9t\xE9", 3)}}), Shp(1, {0}), Rgba()}),
       [](const auto& f) { EXPECT_EQ(*f.Models()[0]->Name(), std::string("\xE9t\xE9", 3)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = ReadBytes(c.file);
    c.check(*file);
  }
}

TEST(VoxReader, CopiesShareVoxelsAndPrintTheirFields) {
  auto file = ReadBytes(File({OneModel(), Trn(0, 1, "", {{"_name", "box"}}), Shp(1, {0}), Rgba()}));
  const auto& m = *file->Models()[0];
  auto copy = m.GetCopy();
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_EQ(&copy->Voxels(), &m.Voxels());
  EXPECT_EQ(copy->Name(), m.Name());
  EXPECT_EQ(m.ToString(), "Id: 0, Name: box, Position: (0, 0, 0), Size: (4, 4, 2), Voxel Count: 1");
}

TEST(VoxReader, ModelsAreProducedOneAtATime) {
  const Bytes bytes = File({OneModel(), Size(1, 1, 1), Xyzi({{0, 0, 0, 0}}), Trn(0, 1), Shp(1, {0}), Trn(2, 3),
                            Shp(3, {1}), Rgba()});
  auto main = VoxReader::ChunkFactory::Parse(std::span<const uint8_t>(bytes).subspan(8));
  auto palette = std::make_shared<VoxReader::Palette>(main->GetChild<VoxReader::IPaletteChunk>()->Colors());
  auto seq = VoxReader::Helper::ExtractModels(main, palette);
  auto first = seq.Next();  // the bad colour in the second model is not reached yet
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Id(), 0);
  EXPECT_THROW(seq.Next(), VoxReader::ArgumentOutOfRangeException);
}

TEST(VoxReader, FailuresCarryTheirMessages) {
  using namespace VoxReader;
  enum Kind { OutOfRange, Null, Empty, Invalid };
  struct Case {
    const char* name;
    Bytes file;
    Kind kind;
    std::string message;  // exact; empty: only the kind is checked
  };
  Bytes truncated = File({OneModel(), Rgba()});
  truncated.resize(truncated.size() - 10);
  Bytes negative = File({OneModel(), Rgba()});
  negative[8 + 12 + 24 + 12 + 3] = 0xFF;  // high byte of the XYZI voxel count: negative
  Bytes hugeCount = File({VoxBytes::Chunk("XYZI", Bytes{0xFF, 0xFF, 0xFF, 0x7F}), Rgba()});
  Bytes dupKey;
  VoxBytes::Int(dupKey, 5);
  VoxBytes::Dictionary(dupKey, {{"_name", "a"}, {"_name", "b"}});
  const std::vector<Case> cases = {
      {"unknown chunk", File({OneModel(), VoxBytes::Chunk("ZZZZ", {}), Rgba()}), OutOfRange,
       "Could not resolve 'ZZZZ' to an internal chunk type. Has the format specification changed?"},
      {"unknown nested chunk", File({VoxBytes::Chunk("MATL", {}, VoxBytes::Chunk("mATL", {})), Rgba()}), OutOfRange,
       "Could not resolve 'mATL' to an internal chunk type. Has the format specification changed?"},
      {"header only", Bytes{'V', 'O', 'X', ' ', 150, 0, 0, 0}, Empty, "data is empty!"},
      {"pair counts differ", File({OneModel(), Size(1, 1, 1), Rgba()}), Invalid,
       "Can not extract models, because the number of SIZE chunks does not match the number of XYZI chunks!"},
      {"no palette", File({OneModel()}), Invalid, "Can not read the palette, because the file has no RGBA chunk!"},
      {"colour index 0", File({Size(1, 1, 1), Xyzi({{0, 0, 0, 0}}), Rgba()}), OutOfRange, ""},
      {"shape names a missing model", File({OneModel(), Trn(0, 1), Shp(1, {1}), Rgba()}), OutOfRange, ""},
      {"negative model id", File({OneModel(), Trn(0, 1), Shp(1, {-1}), Rgba()}), OutOfRange, ""},
      {"truncated", truncated, OutOfRange, ""},
      {"negative count", negative, OutOfRange, ""},
      {"count past the end", hugeCount, OutOfRange, ""},
      {"short header", Bytes{'V', 'O', 'X'}, OutOfRange, ""},
      {"short palette", File({OneModel(), VoxBytes::Chunk("RGBA", Bytes(1020, 1))}), OutOfRange, ""},
      {"repeated dictionary key", File({OneModel(), VoxBytes::Chunk("nGRP", dupKey), Rgba()}), Invalid,
       "Dictionary key '_name' appears more than once!"},
      {"repeated node id", File({OneModel(), Trn(0, 1), Shp(0, {0}), Rgba()}), Invalid,
       "Node id 0 is used by more than one node!"},
      {"scene graph cycle",
       File({OneModel(), Trn(0, 1), Grp(1, {0, 2}), Trn(2, 3), Shp(3, {0}), Rgba()}), Invalid,
       "Can not extract models, because the scene graph has a cycle!"},
      {"translation not three ints", File({OneModel(), Trn(0, 1, "1 2"), Shp(1, {0}), Rgba()}), Invalid,
       "Frame translation '_t' = '1 2' does not hold three integers!"},
      {"translation with double space", File({OneModel(), Trn(0, 1, "1  2 3"), Shp(1, {0}), Rgba()}), Invalid,
       "Frame translation '_t' = '1  2 3' does not hold three integers!"},
      {"rotation over a byte", File({OneModel(), Trn(0, {}, 1, {{{"_r", "256"}}}), Shp(1, {0}), Rgba()}), Invalid,
       "Frame rotation '_r' = '256' is not a byte!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadBytes(c.file);
      ADD_FAILURE() << "read did not fail";
    } catch (const ArgumentOutOfRangeException& e) {
      EXPECT_EQ(c.kind, OutOfRange) << e.what();
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message);
      }
      if (c.message.starts_with("Could not resolve")) {
        EXPECT_EQ(e.ParamName(), "chunkType");
      }
    } catch (const ArgumentException& e) {
      EXPECT_EQ(c.kind, Empty) << e.what();
      EXPECT_EQ(e.what(), c.message);
    } catch (const InvalidDataException& e) {
      EXPECT_EQ(c.kind, Invalid) << e.what();
      EXPECT_EQ(e.what(), c.message);
    }
  }
  try {
    VoxReader::Read(std::span<const uint8_t>());
    ADD_FAILURE();
  } catch (const ArgumentNullException& e) {
    EXPECT_STREQ(e.what(), "data is null!");
    EXPECT_EQ(e.ParamName(), "data");
  }
  EXPECT_THROW(VoxReader::Read("no/such/file.vox", false), IOException);
}

// Under MAIN (level 0), chunks inside chunks down to level 64 read; one more level is refused.
TEST(VoxReader, ChunksNestSixtyFourLevelsDeepAndNoDeeper) {
  auto nested = [](int levels) {
    Bytes chain = VoxBytes::Chunk("MATL", {});
    for (int i = 1; i < levels; ++i) chain = VoxBytes::Chunk("MATL", {}, chain);
    return File({OneModel(), chain, Rgba()});
  };
  EXPECT_EQ(ReadBytes(nested(64))->Models().size(), 1u);
  try {
    ReadBytes(nested(65));
    ADD_FAILURE() << "65 levels read";
  } catch (const VoxReader::InvalidDataException& e) {
    EXPECT_STREQ(e.what(), "Chunks are nested more than 64 levels deep!");
  }
}

TEST(VoxReader, EveryTruncationAndCorruptionFailsCleanly) {
  VoxReader::VoxWriter w;
  int m = w.AddModel({3, 2, 2}, {{0, 0, 0, 1}, {2, 1, 1, 7}});
  int g = w.AddGroup(VoxReader::VoxWriter::RootGroup, {1, 2, 3}, "g");
  w.AddInstance(m, g, {4, 5, 6}, "a");
  w.AddInstance(m, VoxReader::VoxWriter::RootGroup, {0, 0, 0});
  const Bytes good = w.Write();
  ASSERT_EQ(ReadBytes(good)->Models().size(), 2u);
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_THROW(ReadBytes(cut), VoxReader::VoxError) << "prefix of " << n << " bytes";
  }
  // Any single corrupted byte either still reads or fails with the reader's own error.
  std::mt19937 rng(7);
  for (size_t i = 0; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] = static_cast<uint8_t>(bad[i] ^ (1u + rng() % 255u));
    try {
      ReadBytes(bad);
    } catch (const VoxReader::VoxError&) {
    }
  }
  for (int seed = 0; seed < 200; ++seed) {
    std::mt19937 r(static_cast<unsigned>(seed));
    Bytes junk(8 + r() % 200);
    for (auto& b : junk) b = static_cast<uint8_t>(r());
    EXPECT_THROW(ReadBytes(junk), VoxReader::VoxError);
  }
}
