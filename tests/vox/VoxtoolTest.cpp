#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "vox/VoxFiles.h"

// Runs the built voxtool the way a person would and reads its JSON.
namespace {

struct Result {
  int status;
  std::string out;
};

std::filesystem::path Voxtool() { return std::filesystem::path(ORVIK_BINARY_DIR) / "tools" / "voxtool"; }

Result RunVoxtool(const std::string& args) {
  const std::string cmd = Voxtool().string() + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

std::string Model(const char* name) { return (std::filesystem::path(ORVIK_ASSET_ROOT) / "models" / name).string(); }

}  // namespace

TEST(Voxtool, InfoListsModelsAndPalette) {
  if (!std::filesystem::exists(Voxtool())) GTEST_SKIP() << "voxtool not built";
  const Result r = RunVoxtool("info " + Model("test_totem.vox"));
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["version"], 200);
  ASSERT_EQ(j["models"].size(), 4u);
  EXPECT_EQ(j["models"][3]["name"], "spare head");
  EXPECT_EQ(j["models"][3]["isCopy"], true);
  EXPECT_EQ(j["models"][3]["position"], nlohmann::json::array({8.0, 0.0, 3.0}));
  EXPECT_EQ(j["models"][0]["size"], nlohmann::json::array({6.0, 6.0, 4.0}));
  EXPECT_EQ(j["models"][0]["voxelCount"], 144);
  EXPECT_EQ(j["palette"].size(), 256u);
}

TEST(Voxtool, BrokenFilesPrintTheReadersMessageAndExit2) {
  if (!std::filesystem::exists(Voxtool())) GTEST_SKIP() << "voxtool not built";
  const auto path = TestSupport::TempPath("orvik_voxtool_bad.vox");
  {
    std::ofstream f(path, std::ios::binary);
    const unsigned char bytes[] = {'V', 'O', 'X', ' ', 0x96, 0, 0, 0, 'M', 'A', 'I', 'N', 0, 0, 0, 0, 12, 0, 0, 0,
                          'Q', 'Q', 'Q', 'Q', 0, 0, 0, 0, 0, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  }
  for (const char* command : {"info", "mesh"}) {
    const Result r = RunVoxtool(std::string(command) + " " + path.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Could not resolve 'QQQQ' to an internal chunk type. Has the format specification changed?\n");
  }
  std::filesystem::remove(path);
  EXPECT_EQ(RunVoxtool("info").status, 2);
  EXPECT_EQ(RunVoxtool("mesh " + Model("test_cube.vox") + " --builder nope").status, 2);
}

TEST(Voxtool, EveryBuilderReportsTheSameCounts) {
  if (!std::filesystem::exists(Voxtool())) GTEST_SKIP() << "voxtool not built";
  nlohmann::json first;
  for (const char* flags : {"--builder safe", "--builder normal", "--builder normal --parallel", "--builder fast",
                            "--builder fast --parallel"}) {
    SCOPED_TRACE(flags);
    const Result r = RunVoxtool("mesh " + Model("test_slab.vox") + " " + flags);
    ASSERT_EQ(r.status, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["models"].size(), 1u);
    auto& m = j["models"][0];
    EXPECT_TRUE(m["milliseconds"].is_number());
    EXPECT_EQ(m["vertices"], m["quads"].get<int>() * 4);
    EXPECT_EQ(m["triangles"], m["quads"].get<int>() * 2);
    if (first.is_null()) {
      first = m;
      EXPECT_EQ(m["quads"], 41 * 6);  // 41 lone cells of a 9×9 checkerboard, six faces each
    } else {
      EXPECT_EQ(m["quads"], first["quads"]);
    }
  }
}

TEST(Voxtool, ModelsTooLargeForAGridAreRefusedWithTheirSize) {
  if (!std::filesystem::exists(Voxtool())) GTEST_SKIP() << "voxtool not built";
  // Cell counts of 2^75 and 2^64 wrap to 0 in 64 bits; one voxel in the corner.
  struct Case { int x, y, z; const char* message; };
  const Case cases[] = {
      {1 << 25, 1 << 25, 1 << 25, "Model size 33554432x33554432x33554432 is over the 33554432 cell limit.\n"},
      {1 << 25, 1 << 25, 1 << 14, "Model size 33554432x33554432x16384 is over the 33554432 cell limit.\n"},
      {-4, 2, 2, "Model size (-4, 2, 2) is not a grid size.\n"},
  };
  const auto path = TestSupport::TempPath("orvik_voxtool_huge.vox");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto bytes = VoxFiles::File({VoxFiles::Size(c.x, c.y, c.z), VoxFiles::Xyzi({{0, 0, 0, 1}}), VoxFiles::Rgba()});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(RunVoxtool("info " + path.string()).status, 0) << "the reader itself has nothing against it";
    const std::string f = path.string();
    for (const std::string& command : {"mesh " + f, "mesh " + f + " --builder normal --parallel",
                                       "mesh " + f + " --builder fast",
                                       "fragments " + f + " --out " + path.parent_path().string()}) {
      SCOPED_TRACE(command);
      const Result r = RunVoxtool(command);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, c.message);
    }
  }
  std::filesystem::remove(path);
}

TEST(Voxtool, InfoImportShowsWhatImportModeReadsOfAFileTheStrictReaderRefuses) {
  if (!std::filesystem::exists(Voxtool())) GTEST_SKIP() << "voxtool not built";
  const auto path = TestSupport::TempPath("orvik_voxtool_tower.vox");
  const auto bytes = VoxFiles::EditorTower();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(RunVoxtool("info " + path.string()).status, 2) << "the game's own assets are read strictly";
  const Result r = RunVoxtool("info --import " + path.string());
  ASSERT_EQ(r.status, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["import"]["defaultPalette"], true);
  EXPECT_EQ(j["import"]["skippedChunks"], nlohmann::json::array({"rLAY"}));
  EXPECT_EQ(j["import"]["instances"], 3);
  ASSERT_EQ(j["models"].size(), 1u) << "the scene merged into one model";
  EXPECT_EQ(j["models"][0]["size"], nlohmann::json::array({8.0, 8.0, 13.0}));
  EXPECT_EQ(j["models"][0]["voxelCount"], 8 * 8 * 3 + 4 * 6 * 8 + 6 * 6 * 2);
  std::filesystem::remove(path);
}
