// Files replaced in one step: a write that works replaces the whole file and leaves no
// temporary beside it; one that cannot be done leaves the old file as it was and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/AtomicFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AtomicFileTest, AWriteReplacesTheWholeFileOrNothing) {
  const fs::path dir = TestSupport::TempPath("atomic");
  fs::remove_all(dir);
  const fs::path file = dir / "sub" / "slot.json";
  std::string error;
  // The folder is made; a shorter text leaves nothing of the longer one behind.
  ASSERT_TRUE(Engine::WriteFileAtomic(file, std::string(5000, 'x'), error)) << error;
  ASSERT_TRUE(Engine::WriteFileAtomic(file, "{}\n", error)) << error;
  EXPECT_EQ(Read(file), "{}\n");
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

  // A folder standing where the file goes cannot be replaced by a file: it stays, and so
  // does the temporary's absence.
  const fs::path blocked = dir / "blocked";
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(Engine::WriteFileAtomic(blocked, "new", error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_FALSE(fs::exists(blocked.string() + ".tmp"));

  // A file standing where the folder should be: nothing can be written, the old file stays.
  const fs::path notDir = dir / "sub" / "slot.json" / "child.json";
  EXPECT_FALSE(Engine::WriteFileAtomic(notDir, "new", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(Read(file), "{}\n");
  fs::remove_all(dir);
}

}  // namespace
