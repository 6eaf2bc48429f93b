// The fragment files kept beside players' own models: cut once, read back while they fit the
// model, cut again when they are stale or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "destruction/FragmentCache.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using VoxelDestruction::FragmentCache;
using VoxelDestruction::FragmentFile;
using VoxelDestruction::Voxel;
using VoxelDestruction::VoxelData;

// A 4 x 3 x 2 block with cell 5 empty.
VoxelData Block() {
  std::vector<Voxel> cells(24, Voxel(Engine::Color(200, 100, 50, 255), true));
  cells[5] = Voxel();
  return VoxelData({4, 3, 2}, std::move(cells));
}

// A file that can't be opened gives an empty string, not an error.
std::string Text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before the next call reads the file. Existing content is replaced.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The steps build on each other: each one relies on the cache file left by the step before, and
// the source reported goes Cut, Read, Cut, Cut.
TEST(FragmentCache, CutOnceThenReadUntilStaleOrDamaged) {
  const fs::path dir = TestSupport::TempPath("fragment-cache");
  fs::create_directories(dir);
  const fs::path model = dir / "ship.vox";
  // The content is not a real model. The grid is passed in separately, and the file is there for
  // its path and its modification time.
  Write(model, "model bytes");
  const VoxelData grid = Block();
  const fs::path cache = FragmentCache::PathFor(model);
  EXPECT_EQ(cache, dir / "ship_0.txt");

  FragmentCache::Source source;
  const auto first = FragmentCache::Get(model, grid, 1, 2, &source);
  EXPECT_EQ(source, FragmentCache::Source::Cut);
  ASSERT_TRUE(fs::exists(cache));
  FragmentFile::Fragments back;
  EXPECT_TRUE(FragmentCache::Fits(Text(cache), grid, back));
  EXPECT_EQ(back, first);

  EXPECT_EQ(FragmentCache::Get(model, grid, 1, 2, &source), first);
  EXPECT_EQ(source, FragmentCache::Source::Read) << "the next start reads what was kept";

  // This file is written after the model, so age can't be what rejects it; the content has to be.
  Write(cache, "0,1,2;banana");
  FragmentCache::Get(model, grid, 1, 2, &source);
  EXPECT_EQ(source, FragmentCache::Source::Cut) << "a damaged file is cut again";
  // Only the fit is checked here, not equality with the first cut.
  EXPECT_TRUE(FragmentCache::Fits(Text(cache), grid, back)) << "and written over";

  // The model saved again after its fragments were kept.
  fs::last_write_time(model, fs::last_write_time(cache) + std::chrono::seconds(5));
  // The cache content was just shown to fit, so its age is the only reason left to cut again.
  // Setting the time five seconds ahead avoids waiting and does not depend on how finely the file
  // system records times.
  FragmentCache::Get(model, grid, 1, 2, &source);
  EXPECT_EQ(source, FragmentCache::Source::Cut) << "a file older than its model is stale";
  fs::remove_all(dir);
}

TEST(FragmentCache, FitsOnlyAFileCoveringEveryFilledCellOnce) {
  const VoxelData grid = Block();
  std::string all;  // every filled cell in one fragment
  // Gives "0,1,2,3,4,6" and so on up to 23, which is 23 of the 24 cells.
  for (int i = 0; i < 24; ++i)
    if (i != 5) all += (all.empty() ? "" : ",") + std::to_string(i);
  struct Case {
    const char* name;
    std::string text;
    bool fits;
  };
  // The faulty cases start from the complete list and spoil it, so coverage alone can't pass them.
  // Dropping the first two characters removes "0,", and so cell 0; 24 is one past the last index.
  const std::vector<Case> cases = {
      {"all cells, with an empty slot", all + ";;", true},
      {"a filled cell left out", all.substr(2), false},
      {"the empty cell", all + ";5", false},
      {"a cell twice", all + ";0", false},
      {"outside the grid", all + ";24", false},
      {"negative", all + ";-1", false},
      {"not a number", all + ";x", false},
      {"a number with junk", all + ";7a", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    // A fresh result for each case, so nothing carries over from the one before.
    FragmentFile::Fragments out;
    EXPECT_EQ(FragmentCache::Fits(c.text, grid, out), c.fits) << c.name;
  }
}

}  // namespace
