/*
 * Tests how asset paths resolve against a root folder, on a real directory tree with symbolic
 * links. The fixture builds the tree in a fresh temporary folder and points the process-wide root
 * of Assets at it, then undoes both. The tests cover paths that are refused with a logged error,
 * paths that read normally or are quietly missing, and how the root is found when none has been
 * set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;
using Engine::Assets;
using Engine::LogCapture;

namespace {

void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// root/ holds models/doll.txt, a link into models/ and links that escape to outside/.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvik-assets-XXXXXX";
    // mkdtemp replaces the X characters in place, so the template must be a writable array, and
    // the unique name keeps concurrent runs apart.
    base = mkdtemp(tmpl);
    root = base / "root";
    WriteFile(root / "models" / "doll.txt", "voxel doll");
    // The explicit length of 4 keeps the bytes after the embedded zero, which a plain C string
    // would lose.
    WriteFile(root / "models" / "bin.dat", std::string("a\0b\xff", 4));
    WriteFile(base / "outside" / "secret.txt", "secret");
    fs::create_directory_symlink(root / "models", root / "inner");
    fs::create_symlink(base / "outside" / "secret.txt", root / "escape.txt");
    fs::create_directory_symlink(base / "outside", root / "escape_dir");
    Assets::SetRoot(root);
  }
  void TearDown() override {
    Assets::ResetRoot();
    fs::remove_all(base);
  }
  fs::path base, root;
};

TEST_F(AssetsTest, PathsLeavingTheRootAreRefused) {
  // This file exists inside the root, so it shows that an absolute path is refused for its form
  // and not for where it leads.
  const std::string absolute = (root / "models" / "doll.txt").string();
  const char* cases[] = {
      "", absolute.c_str(), "..", "../outside/secret.txt", "a/../../b", "models/../../outside/secret.txt",
      "escape.txt", "escape_dir/secret.txt", "escape_dir",
  };
  for (const char* path : cases) {
    SCOPED_TRACE(path);
    LogCapture capture;
    EXPECT_FALSE(Assets::ReadAllBytes(path).has_value());
    EXPECT_FALSE(Assets::ReadAllText(path).has_value());
    EXPECT_FALSE(Assets::Exists(path));
    // One error from each of the three calls above: a refused path is logged, unlike a missing
    // file.
    EXPECT_EQ(capture.CountLevel(Engine::LogLevel::Error), 3);
    EXPECT_TRUE(capture.ContainsSubstring(std::string("Asset path refused: ") + path + " ("));
  }
}

TEST_F(AssetsTest, ReadsFilesInsideTheRoot) {
  LogCapture capture;
  EXPECT_EQ(Assets::ReadAllText("models/doll.txt"), "voxel doll");
  // There is no models/x folder, yet the path works because the ".." cancels it.
  EXPECT_EQ(Assets::ReadAllText("models/./x/../doll.txt"), "voxel doll");
  EXPECT_EQ(Assets::ReadAllText("inner/doll.txt"), "voxel doll");  // a link that stays inside
  EXPECT_EQ(Assets::ReadAllBytes("models/bin.dat"), (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
  EXPECT_TRUE(Assets::Exists("models"));
  EXPECT_TRUE(Assets::Exists("models/doll.txt"));
  // Missing files read as nothing, quietly: the caller decides whether that is an error.
  EXPECT_FALSE(Assets::Exists("models/none.vox"));
  EXPECT_FALSE(Assets::ReadAllBytes("models/none.vox").has_value());
  EXPECT_TRUE(capture.Entries().empty());
  EXPECT_EQ(Assets::Resolve("models/doll.txt"), fs::canonical(root / "models" / "doll.txt"));
}

TEST_F(AssetsTest, RootFromEnvironmentThenBesideTheExecutable) {
  const fs::path packaged = fs::canonical(ORVIK_ASSET_ROOT);
  // Copied into a string because the pointer from getenv may not survive the setenv and unsetenv
  // calls below.
  const std::string saved = getenv("ORVIK_ASSETS") ? getenv("ORVIK_ASSETS") : "";
  // Drops the root set by SetUp, so that the next Root() call looks it up again.
  Assets::ResetRoot();
  setenv("ORVIK_ASSETS", root.c_str(), 1);
  EXPECT_EQ(Assets::Root(), fs::canonical(root));
  // Without the variable the marked assets/ folder is found walking up from the test binary.
  unsetenv("ORVIK_ASSETS");
  Assets::ResetRoot();
  EXPECT_EQ(Assets::Root(), packaged);
  EXPECT_TRUE(Assets::Exists(".orvik-assets"));
  // The environment belongs to the whole process, so a value set before the test is put back for
  // later tests.
  if (!saved.empty()) setenv("ORVIK_ASSETS", saved.c_str(), 1);
}

}  // namespace
