// The cell flags a saved sandbox keeps per voxel model: what is written reads back, and text
// that does not describe exactly the grid is refused before anything is sized from it.
#include <gtest/gtest.h>

#include <random>

#include "control/SandboxSaveCodec.h"

namespace {

using Orvik::Controller::SandboxSaveCodec;

// Starts from a full grid and clears `holes` runs of 1 to 40 cells. Holes may overlap, so fewer
// cells than the sum can end up empty. The seed fixes the sequence, so equal arguments give the
// same grid; `n` must not be 0, since it is a divisor.
std::vector<bool> Pattern(size_t n, unsigned seed, int holes) {
  std::vector<bool> v(n, true);
  std::mt19937 rng(seed);
  for (int h = 0; h < holes; ++h) {
    const size_t at = rng() % n, len = 1 + rng() % 40;
    // A hole that starts near the end is cut off at `n` instead of wrapping round.
    for (size_t i = at; i < std::min(n, at + len); ++i) v[i] = false;
  }
  return v;
}

TEST(SandboxSaveCodecTest, CellsReadBackAsWritten) {
  const struct {
    const char* what;
    std::vector<bool> cells;
  } cases[] = {
      {"one empty cell", {false}},
      {"one set cell (a first run of zero)", {true}},
      {"all empty", std::vector<bool>(4096, false)},
      {"all set, longer than one byte's run", std::vector<bool>(70000, true)},
      {"alternating", [] {
         std::vector<bool> v(999);
         // Odd cells are set, so no run is longer than one cell.
         for (size_t i = 0; i < v.size(); ++i) v[i] = i % 2;
         return v;
       }()},
      {"a carved 32^3 model", Pattern(32 * 32 * 32, 7, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = SandboxSaveCodec::EncodeCells(c.cells);
    std::string error;
    const auto back = SandboxSaveCodec::DecodeCells(text, static_cast<int64_t>(c.cells.size()), error);
    // Stops here on a refusal, as `back` is dereferenced next.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, c.cells);
  }
  // A carved doll part stays small: runs, not a flag per cell.
  EXPECT_LT(SandboxSaveCodec::EncodeCells(Pattern(32 * 32 * 32, 7, 60)).size(), 800u);
}

TEST(SandboxSaveCodecTest, TextThatIsNotThisGridIsRefused) {
  const std::vector<bool> cells = Pattern(1000, 3, 10);
  const std::string good = SandboxSaveCodec::EncodeCells(cells);
  // Seven bits per byte, low ones first: 0xd8 gives 88 and 0x04 gives 4 x 128 = 512, together 600.
  // One run fits in 1000 cells, the second overshoots.
  const std::string runsOf = [] {
    // Runs of 600 and 600: more than a 1000-cell grid.
    std::string b = {char(0xd8), char(0x04), char(0xd8), char(0x04)};
    return SandboxSaveCodec::Base64Encode(b);
  }();
  const struct {
    const char* what;
    std::string text;
    // The size the caller claims, not one read from the text. 999 and 1001 sit on either side of
    // the real 1000, and the type is signed so that -1 can be passed.
    int64_t cells;
    const char* reason;
  } cases[] = {
      {"a grid of another size", good, 999, "runs"},
      {"a bigger grid than written", good, 1001, "of the grid's"},
      {"cut short", good.substr(0, good.size() - 4), 1000, ""},
      {"not base64", "@@@@", 1000, "not base64"},
      {"base64 of the wrong length", good.substr(1), 1000, "not base64"},
      {"runs past the grid", runsOf, 1000, "more cells"},
      {"a run length that never ends", SandboxSaveCodec::Base64Encode(std::string(8, char(0xff))), 1000, "cut off"},
      {"an empty run in the middle", SandboxSaveCodec::Base64Encode(std::string("\x05\x00\x05", 3)), 10, "empty run"},
      {"far longer than the grid can need", std::string(4000, 'A'), 10, "longer"},
      {"a negative size", good, -1, "size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(SandboxSaveCodec::DecodeCells(c.text, c.cells, error));
    // Ties the refusal to its cause: the runs 5, 0, 5 add up to exactly 10 cells, so only the
    // empty run can be at fault there.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
