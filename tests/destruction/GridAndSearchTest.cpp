// Grid questions, the fragment file format, the fragment search and the island search.
#include <gtest/gtest.h>

#include <algorithm>

#include "destruction/CollapseBuilder.h"
#include "destruction/FragmentBuilder.h"
#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "destruction/VoxelBody.h"
#include "destruction/VoxelGridQuery.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

using namespace VoxelDestruction;
using Engine::Vector3;
using Engine::Vector3Int;

// Cells not listed keep the default, unset voxel. Positions must lie inside the size, since the
// computed index is used without a check.
VoxelData Grid(Vector3Int size, const std::vector<Vector3Int>& set) {
  VoxelData g(size, std::vector<Voxel>(static_cast<size_t>(size.x * size.y * size.z)));
  for (const auto& p : set) g.Blocks[static_cast<size_t>(VoxelGridQuery::To1D(p, size))] = Voxel({255, 0, 0, 255}, true);
  return g;
}

VoxelData Full(Vector3Int size) {
  VoxelData g(size, std::vector<Voxel>(static_cast<size_t>(size.x * size.y * size.z), Voxel({9, 9, 9, 255}, true)));
  return g;
}

// A side of 3 gives a half width h of 1: x and y run from -1 to +1 around the centre, but z only
// from -1 to 0. That makes 3 x 3 x 2 = 18 cells, less the centre. At cell 0 the negative offsets
// fall outside, leaving 2 x 2 x 1 - 1 = 3.
TEST(GridQueries, NeighbourBoxHasOneFewerLayerOnPositiveZ) {
  const VoxelData g = Full({7, 7, 7});
  const int centre = VoxelGridQuery::To1D({3, 3, 3}, g.Size);
  const std::vector<int> box = VoxelGridQuery::GetNeighborSquare(g, centre, 3);
  EXPECT_EQ(box.size(), 17u);  // 3 x 3 x 2 - the centre
  EXPECT_EQ(box.front(), VoxelGridQuery::To1D({2, 2, 2}, g.Size)) << "x outermost, z innermost";
  EXPECT_EQ(box[1], VoxelGridQuery::To1D({2, 2, 3}, g.Size));
  // The centre is at z = 3, so z = 4 would be the layer that is left out.
  for (int i : box) EXPECT_NE(VoxelGridQuery::To3D(i, g.Size).z, 4);
  EXPECT_TRUE(VoxelGridQuery::GetNeighborSquare(g, centre, 1).empty()) << "h = 0 lists nothing";
  // At a corner only the cells inside the grid are listed.
  EXPECT_EQ(VoxelGridQuery::GetNeighborSquare(g, 0, 3).size(), 3u);  // (1,0,0) (0,1,0) (1,1,0)
}

// A cell with no set neighbour gives -1. In the corner grid only the +z neighbour is set, so a
// search that begins with another direction has to go on trying until it gets there.
TEST(GridQueries, RandomNeighbourFindsTheOnlySetOneWhateverTheFirstDirection) {
  const VoxelData lone = Grid({3, 3, 3}, {{1, 1, 1}});
  EXPECT_EQ(VoxelGridQuery::GetRandomNeighboar(lone, VoxelGridQuery::To1D({1, 1, 1}, lone.Size)), -1);
  const VoxelData corner = Grid({3, 3, 3}, {{0, 0, 0}, {0, 0, 1}});
  // Many seeds, so that the search begins in different directions.
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    Engine::Random::InitState(seed);
    EXPECT_EQ(VoxelGridQuery::GetRandomNeighboar(corner, 0), VoxelGridQuery::To1D({0, 0, 1}, corner.Size));
  }
}

TEST(GridQueries, NearestCellTiesToLowerIndexAndRespectsReach) {
  const VoxelData g = Grid({40, 3, 3}, {{2, 1, 1}, {4, 1, 1}, {39, 1, 1}});
  // Cells 2 and 4 are both 1 away from x = 3, so the lower index wins. At 3.2 the distances are
  // 1.2 and 0.8, and cell 4 is taken.
  EXPECT_EQ(VoxelGridQuery::GetNearestVoxel(g, Vector3(3, 1, 1), 10), VoxelGridQuery::To1D({2, 1, 1}, g.Size));
  EXPECT_EQ(VoxelGridQuery::GetNearestVoxel(g, Vector3(3.2f, 1, 1), 10), VoxelGridQuery::To1D({4, 1, 1}, g.Size));
  EXPECT_EQ(VoxelGridQuery::GetNearestVoxel(g, Vector3(7, 1, 1), 2), -1) << "nearest lies 3 away";
  // The fixed limit applies to the squared distance, whatever reach is passed: 39 x 39 = 1521 is
  // over 999, while from x = 9 the distance is 30 and 900 is under it.
  const VoxelData far = Grid({40, 3, 3}, {{39, 1, 1}});
  EXPECT_EQ(VoxelGridQuery::GetNearestVoxel(far, Vector3(0, 1, 1), 1000), -1) << "39 units is past the 999 limit";
  EXPECT_EQ(VoxelGridQuery::GetNearestVoxel(far, Vector3(9, 1, 1), 1000), VoxelGridQuery::To1D({39, 1, 1}, far.Size));
}

// The scan replaces its candidate when a later set cell is smaller in at least one coordinate,
// even if larger in the others. The result therefore depends on scan order and need not be the
// cell closest to the corner. An empty grid gives -1.
TEST(GridQueries, CuttingSeedMovesTowardTheMinimumCorner) {
  EXPECT_EQ(VoxelGridQuery::GetNext(Grid({4, 4, 4}, {})), -1);
  const VoxelData g = Grid({4, 4, 4}, {{3, 0, 0}, {0, 2, 0}, {1, 3, 0}, {2, 1, 2}});
  // (3,0,0) first; (0,2,0) is smaller in x; (1,3,0) smaller in nothing; (2,1,2) smaller in y.
  EXPECT_EQ(VoxelGridQuery::GetNext(g), VoxelGridQuery::To1D({2, 1, 2}, g.Size));
}

// The cutter finds each seed without rescanning the grid; the fragments must be those of the
// plain rule: seed from a scan of what is left, then every set cell of the grid within the
// radius, in index order.
TEST(FragmentCutting, MatchesSeedingByRescanOnSparseAndOddShapedGrids) {
  struct Case {
    Vector3Int size;
    int setPercent;
    float rMin, rMax;
  };
  // The ranges cover special radii too. Below 1 a fragment is just its seed, as a direct neighbour
  // has squared distance 1. Negative radii act like positive ones because only the square is
  // compared.
  const Case cases[] = {{{1, 1, 1}, 100, 2, 5},   {{9, 4, 7}, 35, 0.5f, 1.5f}, {{16, 16, 16}, 90, 2, 5},
                        {{5, 23, 11}, 60, 1, 3},  {{31, 2, 3}, 50, 0, 0.9f},   {{12, 12, 12}, 8, 1, 2},
                        {{20, 9, 14}, 75, -3, -1}};
  for (const Case& c : cases) {
    std::vector<Vector3Int> set;
    // Seeding from the size makes each grid the same on every run.
    Engine::Random::InitState(static_cast<uint64_t>(c.size.x * 131 + c.size.y * 17 + c.size.z));
    for (int z = 0; z < c.size.z; ++z)
      for (int y = 0; y < c.size.y; ++y)
        for (int x = 0; x < c.size.x; ++x)
          if (Engine::Random::Range(0, 100) < c.setPercent) set.push_back({x, y, z});
    const VoxelData g = Grid(c.size, set);

    // The same seed is set again before the real cut, so both sides draw the same radii. This
    // holds only while the cutter draws one radius per fragment, in the order the fragments are
    // made.
    Engine::Random::InitState(5);
    std::vector<std::vector<int>> want;
    VoxelData left = g;
    // The loop ends because the seed itself is at distance 0 and is always removed, so each pass
    // clears at least one cell.
    for (int seed = VoxelGridQuery::GetNext(left); seed != -1; seed = VoxelGridQuery::GetNext(left)) {
      const float r = Engine::Random::Range(c.rMin, c.rMax);
      const Vector3Int o = VoxelGridQuery::To3D(seed, g.Size);
      std::vector<int> fragment;
      for (int i = 0; i < static_cast<int>(left.Blocks.size()); ++i) {
        const Vector3Int p = VoxelGridQuery::To3D(i, g.Size) - o;
        // Distances are measured from the seed, and a cell exactly on the radius is included.
        if (left.Blocks[static_cast<size_t>(i)].active && float(p.x * p.x + p.y * p.y + p.z * p.z) <= r * r) {
          fragment.push_back(i);
          left.Blocks[static_cast<size_t>(i)] = Voxel::Empty();
        }
      }
      want.push_back(std::move(fragment));
    }

    // A cut that takes one pass per cell (the full 1 x 1 x 1 grid) is given up as run-away.
    const bool runaway = want.size() >= g.Blocks.size();
    // In that case the cutter returns false and leaves no fragments, so the expected list is
    // emptied to match.
    if (runaway) want.clear();

    Engine::Random::InitState(5);
    std::vector<std::vector<int>> got;
    EXPECT_EQ(FragmentCutter::Cut(g, c.rMin, c.rMax, got), !runaway);
    EXPECT_EQ(got, want) << c.size.x << "x" << c.size.y << "x" << c.size.z << " at " << c.setPercent << "%";
  }
}

// An empty entry still takes up a slot, so later fragments keep their numbers. The path rule
// replaces each ".vox" in the path, including one in a folder name.
TEST(FragmentFileFormat, EntriesSlotsAndPaths) {
  const auto f = FragmentFile::Parse("0,1,2;;5");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(f[1].empty());
  EXPECT_EQ(f[2], (std::vector<int>{5}));
  EXPECT_EQ(FragmentFile::Parse("3; ;4;").size(), 4u) << "a space entry and a trailing ';' keep their slots";
  EXPECT_TRUE(FragmentFile::Parse("3; ;4;")[1].empty());
  EXPECT_EQ(FragmentFile::Format(f), "0,1,2;;5");
  EXPECT_EQ(FragmentFile::PathFor("a/b.vox", 0), "a/b_0.txt");
  EXPECT_EQ(FragmentFile::PathFor("models.vox/wall.vox", 2), "models_2.txt/wall_2.txt");

  Engine::LogCapture log;
  // The last argument is the cell count, so indices 0 to 7 are valid and 9 is not. Bad items are
  // dropped and logged one by one while the good ones stay, unlike the cache check, which rejects
  // the whole file.
  const auto bad = FragmentFile::Parse("1,x,2;9", "w_0.txt", 8);
  EXPECT_EQ(bad[0], (std::vector<int>{1, 2}));
  EXPECT_TRUE(bad[1].empty());
  EXPECT_TRUE(log.Contains("Fragment file w_0.txt: entry 0: 'x' is not a cell index of the model"));
  EXPECT_TRUE(log.Contains("Fragment file w_0.txt: entry 1: '9' is not a cell index of the model"));
}

// In the first grid 25 + 25 + 14 = 64 bits overflow to a count of 0, which matches its empty cell
// list. The second claims 64 cells but holds 8. Both count as a completed cut with no fragments,
// not as a run-away one.
TEST(FragmentCut, AGridThatIsNotWhatItsSizeSaysGivesNoFragments) {
  // 2^64 cells wrap to 0, as many as the grid holds; the cut must not walk them.
  for (const VoxelData& g : {VoxelData({1 << 25, 1 << 25, 1 << 14}, {}), VoxelData({4, 4, 4}, Full({2, 2, 2}).Blocks)}) {
    // A new capture for each grid, so the error count below is for that grid alone.
    Engine::LogCapture log;
    // Starts with a leftover entry to show that the cut clears the output.
    std::vector<std::vector<int>> out = {{1}};
    EXPECT_TRUE(FragmentCutter::Cut(g, 1, 2, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
  }
}

// The positions span x 3 to 3, y 5 to 6 and z 1 to 4, giving 1 x 2 x 4 cells; x is then widened to
// 2. The smallest corner (3, 5, 1) is subtracted from the list in place, so (3, 5, 4) becomes (0,
// 0, 3).
TEST(FragmentBodies, ListIsRebasedAndTheGridIsAtLeastTwoCellsWide) {
  std::vector<VoxReader::Voxel> list(3);
  list[0].Position = {3, 5, 1};
  list[1].Position = {3, 6, 1};
  list[2].Position = {3, 5, 4};
  for (auto& v : list) v.Color = {255, 128, 0, 255};
  Vector3Int length;
  const VoxelData g = VoxelBody::MakeGrid(list, length);
  EXPECT_EQ(length, Vector3Int(2, 2, 4));
  EXPECT_EQ(list[2].Position, Vector3(0, 0, 3));
  EXPECT_TRUE(g.Blocks[static_cast<size_t>(VoxelGridQuery::To1D({0, 1, 0}, length))].active);
  EXPECT_EQ(VoxelGridQuery::CountSet(g), 3);
  EXPECT_NEAR(g.Blocks[0].color.g, 128 / 255.0f, 1e-6f);
}

// The world is reset before and after each test, so objects made by one can't reach another.
class FragmentSearch : public ::testing::Test {
 protected:
  void SetUp() override { Engine::World::Get().Reset(); }
  void TearDown() override { Engine::World::Get().Reset(); }
  // Objects lie on the x axis, so for a search from the origin the given number is the distance,
  // and its place in the list is the index the search returns.
  std::vector<Engine::Ref<Engine::GameObject>> AtDistances(const std::vector<float>& d) {
    std::vector<Engine::Ref<Engine::GameObject>> out;
    for (float x : d) {
      Engine::GameObject* o = Engine::GameObject::Create("F");
      o->transform().SetPosition(Vector3(x, 0, 0));
      out.emplace_back(o);
    }
    return out;
  }
};

// The result holds indices, not distances: for 5, 1, 3, 2 the nearest three are entries 1, 3 and
// 2. When there are fewer objects than asked for, the remaining places are filled with -1.
TEST_F(FragmentSearch, ReturnsTheNearestInAscendingDistance) {
  FragmentBuilder b(AtDistances({5, 1, 3, 2}), 3, Vector3(0));
  EXPECT_EQ(b.GetFragments(), (std::vector<int>{1, 3, 2}));
  FragmentBuilder few(AtDistances({4, 2}), 4, Vector3(0));
  EXPECT_EQ(few.GetFragments(), (std::vector<int>{1, 0, -1, -1}));
  FragmentBuilder tie(AtDistances({2, 2, 1}), 3, Vector3(0));
  EXPECT_EQ(tie.GetFragments(), (std::vector<int>{2, 0, 1})) << "equal distances keep the earlier first";
}

// The result is one flat list in which -1 closes each island, the last one included, so counting
// the -1 entries counts the islands.
std::vector<int> Islands(Vector3Int size, const std::vector<Vector3Int>& set) {
  CollapseBuilder b(Grid(size, set).GetVoxels(), Vector3(size));
  return b.GetResult();
}

TEST(CollapseSearch, IslandsInOrderFoundCellsInOrderReached) {
  EXPECT_TRUE(Islands({3, 3, 3}, {}).empty());
  // An L of three cells and a lone cell touching it only at an edge.
  const Vector3Int s(3, 3, 3);
  // The lone cell differs from (1,0,0) in both y and z, so they share no face and it forms a
  // second island.
  const auto r = Islands(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
  auto I = [&](Vector3Int p) { return VoxelGridQuery::To1D(p, s); };
  EXPECT_EQ(r, (std::vector<int>{I({0, 0, 0}), I({1, 0, 0}), I({0, 1, 0}), -1, I({1, 1, 1}), -1}));
  // Corner contact only: two islands; face contact: one.
  const auto corner = Islands(s, {{0, 0, 0}, {1, 1, 1}});
  EXPECT_EQ(std::count(corner.begin(), corner.end(), -1), 2);
  const auto one = Islands(s, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
  EXPECT_EQ(std::count(one.begin(), one.end(), -1), 1);
  // Breadth first with +x, +y, +z, -x, -y, -z from a middle start.
  const auto plus = Islands(s, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 0, 0}});
  // The search starts at (0,0,0), the lowest set cell, and from there reaches (1,0,0). The
  // neighbours of that cell then follow in the order +x, +y, +z; its -x neighbour is the start and
  // is not listed again.
  EXPECT_EQ(plus, (std::vector<int>{I({0, 0, 0}), I({1, 0, 0}), I({2, 0, 0}), I({1, 1, 0}), I({1, 0, 1}), -1}));
}

// Shapes that are one island only through a path the search must walk in the given direction
// away from where it starts (the lowest cell in flat order). A slab never needs -z; an arch
// and a hook come back down.
TEST(CollapseSearch, CellsJoinedOnlyThroughAnyOneOfTheSixDirectionsAreOneIsland) {
  const Vector3Int s(3, 3, 3);
  struct Case {
    const char* name;
    std::vector<Vector3Int> cells;
  } cases[] = {
      {"+x", {{0, 0, 0}, {1, 0, 0}}},
      {"+y", {{0, 0, 0}, {0, 1, 0}}},
      {"+z", {{0, 0, 0}, {0, 0, 1}}},
      {"-x after +y", {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"-y after +z", {{0, 1, 0}, {0, 1, 1}, {0, 0, 1}}},
      {"-z: an arch", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}},
      {"-z: a hook", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {2, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = Islands(s, c.cells);
    // Stops this test on an empty result, since taking the last element below needs at least one.
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(std::count(r.begin(), r.end(), -1), 1);
    EXPECT_EQ(r.back(), -1);
    // Leaves out the closing -1. Both lists are sorted because this test is about which cells are
    // joined, not the order in which they are reached.
    std::vector<int> found(r.begin(), r.end() - 1), expected;
    for (const auto& p : c.cells) expected.push_back(VoxelGridQuery::To1D(p, s));
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
