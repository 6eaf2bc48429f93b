/*
 * Checks how a parsed vox model becomes a dense voxel grid, and the arithmetic that keeps the
 * grid's size within bounds. Small models built in memory go through GenerateVoxelData, and the
 * tests read back size, colours and active flags by flat index. That index runs x fastest, then y,
 * then z: x + sizeX * (y + sizeY * z). The other tests call the colour conversion, cell count,
 * index function and TempBlock comparison directly. No state is shared between tests, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "vox/Model.h"
#include "voxel/TempBlock.h"
#include "voxel/VoxToVoxelData.h"

using namespace VoxelDestruction;

namespace {

// The fixed position (5, 5, 5) is deliberately non-zero: the expected indices below hold only if
// generation leaves it out of the cell coordinates.
VoxReader::Model MakeModel(glm::vec3 size, std::vector<VoxReader::Voxel> voxels) {
  return VoxReader::Model(0, std::nullopt, glm::vec3(5, 5, 5), size,
                          std::make_shared<const std::vector<VoxReader::Voxel>>(std::move(voxels)), false);
}
VoxReader::Voxel At(float x, float y, float z, glm::vec4 c = {255, 255, 255, 255}) {
  return VoxReader::Voxel{{x, y, z}, {}, c};
}

}  // namespace

// Each channel is cut to an integer and then masked to eight bits, not clamped: 300 gives 300 -
// 256 = 44, 256 gives 0 and -1 gives 255, so 1.0. The input alpha is ignored.
TEST(VoxelGrid, VoxelKeepsTheLowEightBitsAndOpaqueAlpha) {
  struct Case { glm::vec4 in; glm::vec4 out; };
  const Case cases[] = {
      {{255, 128, 0, 0}, {1, 128 / 255.f, 0, 1}},
      {{300, 511.9f, 256, 17}, {44 / 255.f, 1, 0, 1}},
      {{12.99f, -0.5f, 1, 255}, {12 / 255.f, 0, 1 / 255.f, 1}},
      {{-1, 1e30f, 0, 0}, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.r << " " << c.in.g << " " << c.in.b);
    const Voxel v(c.in, true);
    EXPECT_EQ(v.color, c.out);
    EXPECT_TRUE(v.active);
    const Voxel copy(v);
    EXPECT_EQ(copy.color, v.color);
  }
  const Voxel empty;
  EXPECT_EQ(empty.color, Engine::Color(0, 0, 0, 1));
  EXPECT_FALSE(empty.active);
}

TEST(VoxelGrid, GenerateSetsCellsAtTheirFlatIndex) {
  // Cell (2, 1, 0) in a 3x2x1 grid lands at 2 + 3 * 1 = 5, the last of six.
  auto data = VoxToVoxelData::GenerateVoxelData(MakeModel({3, 2, 1}, {At(2, 1, 0, {255, 0, 0, 9})}));
  EXPECT_EQ(data.Size, Engine::Vector3Int(3, 2, 1));
  ASSERT_EQ(data.Blocks.size(), 6u);
  EXPECT_EQ(data.GetVoxels(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(data.Blocks[5].color, Engine::Color(1, 0, 0, 1));
  EXPECT_EQ(data.Blocks[0].color, Engine::Color(0, 0, 0, 1));

  // Fractional sizes truncate, so 2.9 becomes 2 and the grid has 8 cells, all inactive when there
  // are no voxels.
  auto none = VoxToVoxelData::GenerateVoxelData(MakeModel({2.9f, 2, 2}, {}));
  EXPECT_EQ(none.Size, Engine::Vector3Int(2, 2, 2));
  EXPECT_EQ(none.GetVoxels(), std::vector<int>(8, 0));

  // Axes are kept as in the file and a later voxel at the same cell wins.
  auto z = VoxToVoxelData::GenerateVoxelData(
      MakeModel({2, 3, 4}, {At(1, 2, 3, {0, 0, 255, 0}), At(1, 2, 3, {0, 255, 0, 0}), At(0, 0, 1)}));
  EXPECT_EQ(z.Blocks[1 + 2 * (2 + 3 * 3)].color, Engine::Color(0, 1, 0, 1));
  EXPECT_TRUE(z.Blocks[z.Index(0, 0, 1)].active);
  EXPECT_EQ(z.Index(0, 0, 1), 6);
}

TEST(VoxelGrid, GenerateRefusesVoxelsOutsideAndImpossibleSizes) {
  // 2^25 is exactly representable as a float, so the products below are exact powers of two.
  const float big = float(1 << 25);
  const std::vector<std::pair<glm::vec3, VoxReader::Voxel>> bad = {
      {{3, 2, 1}, At(3, 0, 0)}, {{3, 2, 1}, At(0, 2, 0)}, {{3, 2, 1}, At(0, 0, 1)},
      {{3, 2, 1}, At(-1, 0, 0)}, {{-1, 2, 1}, At(0, 0, 0)}, {{4096, 4096, 4096}, At(0, 0, 0)},
      // Products that wrap a 64-bit count to 0 (2^75, 2^64) and a float past every int.
      {{big, big, big}, At(0, 0, 0)}, {{big, big, float(1 << 14)}, At(0, 0, 0)},
      {{2147483647.0f, 2, 1}, At(0, 0, 0)}, {{2 * big, 1, 1}, At(0, 0, 0)},
  };
  for (const auto& [size, voxel] : bad) {
    EXPECT_THROW(VoxToVoxelData::GenerateVoxelData(MakeModel(size, {voxel})), std::out_of_range)
        << size.x << "x" << size.y << "x" << size.z;
  }
}

// The limit is inclusive, and -1 reports a negative axis or a count above it. A zero axis gives 0
// however large the others are. With INT64_MAX as limit, 2^30 * 2^30 = 2^60 still fits, and only
// the third factor overflows.
TEST(VoxelGrid, CellCountIsCheckedAtEveryStep) {
  struct Case { Engine::Vector3Int size; int64_t limit; int64_t cells; };
  const int64_t max = VoxelData::MaxCells;
  const Case cases[] = {
      {{3, 2, 1}, max, 6},
      {{0, 1 << 30, 1 << 30}, max, 0},
      {{1 << 25, 1, 1}, max, max},
      {{1 << 25, 2, 1}, max, -1},
      {{1 << 25, 1 << 25, 1 << 25}, max, -1},  // 2^75: wraps to 0 unchecked
      {{1 << 25, 1 << 25, 1 << 14}, max, -1},  // 2^64: wraps to 0 unchecked
      {{1 << 30, 1 << 30, 1 << 30}, INT64_MAX, -1},
      {{-1, 2, 3}, max, -1},
      {{2, 2, 2}, 7, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << "x" << c.size.z);
    EXPECT_EQ(VoxelData::CellCount(c.size, c.limit), c.cells);
  }
}

TEST(VoxelGrid, To1DFollowsTheLayout) {
  EXPECT_EQ(VoxToVoxelData::To1D({2, 1, 0}, {3, 2, 1}), 5);
  EXPECT_EQ(VoxToVoxelData::To1D({1, 2, 3}, {2, 3, 4}), 1 + 2 * (2 + 3 * 3));
  EXPECT_EQ(VoxToVoxelData::To1D({0.9f, 0, 0}, {3, 2, 1}), 0);
}

// The colour tolerance lies between the two differences tried: 1e-6 still counts as equal, 1e-4
// does not. Normals must match exactly.
TEST(VoxelGrid, TempBlockEqualityUsesNormalAndColourTolerance) {
  auto block = [](float r, int normal, int active = 0) {
    TempBlock t{};
    t.color = {r, 0.5f, 0.25f, 1};
    t.normal = normal;
    t.active = active;
    return t;
  };
  EXPECT_TRUE(block(0.5f, 1).Equals(block(0.5f + 1e-6f, 1)));
  EXPECT_TRUE(block(0.5f, -1).Equals(block(0.5f, -1, 1)));  // active is not compared
  EXPECT_FALSE(block(0.5f, 1).Equals(block(0.5f, -1)));
  EXPECT_FALSE(block(0.5f, 1).Equals(block(0.5f + 1e-4f, 1)));
  EXPECT_FALSE(block(0.5f, 0).Equals(block(0.5f, 1)));
  EXPECT_EQ(block(1, -1, 1).ToString(), "Color: RGBA(1.000, 0.500, 0.250, 1.000), Active: 1, Normal: -1");
}
