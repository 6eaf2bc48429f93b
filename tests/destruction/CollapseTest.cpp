// Islands that lose their hold fall off as pieces; the largest stays as the model.
#include <gtest/gtest.h>

#include "destruction/VoxelFixture.h"
#include "engine/physics/RigidBody.h"

namespace VoxelTests {
namespace {

// Builds models whose islands are known from their shape, then asks for the collapse search
// directly, so most tests need no hit.
class Collapse : public VoxelWorldTest {
 protected:
  // A model of two slabs one cell apart along x: the first `a` columns and the last `b`,
  // each column `h` cells high in z.
  VoxelObject* TwoSlabs(int a, int b, const std::function<void(VoxelObject&)>& more = {}, int h = 5) {
    // The extra column, at x = a, is the gap: 8 and 2 give 11 columns with column 8 empty.
    const int x = a + 1 + b;
    // All three sizes go into the name, so differently shaped models get different files.
    const std::string path = WriteModel("slabs" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(h),
                                        {{{x, 1, h}, Box({x, 1, h}, [a](int cx, int, int) { return cx != a; })}});
    VoxelObject* v = Spawn(path, [&](VoxelObject& o) {
      o.collapse = true;
      // Runs after `collapse` is set, so a test can add to the setup or override it.
      if (more) more(o);
    });
    return v;
  }
  static void Collapse_(VoxelObject& v) {
    v.needsCollapsing = true;
    Settle(v);
  }
};

TEST_F(Collapse, TheSmallerIslandFallsOffAsOnePiece) {
  VoxelObject* v = TwoSlabs(8, 2);  // 40 and 10 cells
  const int builds = v->rebuildCount();
  Collapse_(*v);
  EXPECT_EQ(v->GetVoxelCount(), 40);
  // Cell 9 is the first one past the gap at 8, so it belongs to the smaller slab.
  EXPECT_FALSE(v->data.Blocks[9].active);
  const auto pieces = Named("Model Fragment Collapsed");
  ASSERT_EQ(pieces.size(), 1u);
  // The share is taken from the whole 11 x 1 x 5 grid, gap included: 10 of 55 cells of a mass of
  // 10, about 1.82.
  EXPECT_NEAR(pieces[0]->GetComponent<RigidBody>()->mass(), 10.0f / 55 * 10, 1e-5f);
  EXPECT_EQ(pieces[0]->tag(), "Untagged") << "collapse pieces get no tag";
  EXPECT_EQ(v->rebuildCount(), builds + 1);
  EXPECT_FALSE(v->needsCollapsing);
  EXPECT_FALSE(v->activeCollapsing);
}

TEST_F(Collapse, OfEqualIslandsTheOneFoundFirstStays) {
  VoxelObject* v = TwoSlabs(2, 2);
  Collapse_(*v);
  EXPECT_TRUE(v->data.Blocks[0].active);
  // Column 2 is the gap, so cell 3 opens the second slab; both slabs have 10 cells.
  EXPECT_FALSE(v->data.Blocks[3].active);
  EXPECT_EQ(CountNamed("Model Fragment Collapsed"), 1);
}

TEST_F(Collapse, APieceAboveThePhysicsLimitSetsTheModelFalling) {
  // One cell above the limit and exactly at it: 21 > 20 adds a body, 20 does not. Slabs one cell
  // high make columns equal cells, and 30 keeps the other slab the largest.
  for (int falling : {21, 20}) {
    World::Get().Reset();
    VoxelObject* v = TwoSlabs(30, falling, [](VoxelObject& o) {
      o.physicsOnCollapse = true;
      o.collapsePhysicsLimit = 20;
    }, 1);
    Collapse_(*v);
    EXPECT_EQ(v->GetVoxelCount(), 30);
    EXPECT_EQ(v->modelChild()->GetComponent<RigidBody>() != nullptr, falling > 20) << falling << " cells fell off";
    EXPECT_EQ(v->activeRb, falling > 20);
  }
}

TEST_F(Collapse, AConnectedModelIsOnlyRebuilt) {
  const std::string path = WriteModel("solid", {{{4, 4, 4}, Box({4, 4, 4})}});
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.collapse = true;
    o.destructible = true;
    o.destructionType = VoxelDestruction::DestructionType::PassiveVoxelRemoval;
  });
  const int builds = v->rebuildCount();
  v->AddDestruction(0.4f, CellPoint(*v, {0, 0, 0}), Vector3(0, 0, -1));  // the hit asks for the search
  Frames(2);
  // Either flag will do: the search may still be waiting or already be running.
  EXPECT_TRUE(v->needsCollapsing || v->activeCollapsing);
  Settle(*v);
  // 0.4 x 30 = 12 cells go from the corner, and the other 52 still hang together.
  EXPECT_EQ(v->GetVoxelCount(), 64 - 12);
  EXPECT_EQ(CountNamed("Model Fragment Collapsed"), 0);
  EXPECT_EQ(v->rebuildCount(), builds + 2) << "one for the hit, one after the search";
  EXPECT_FALSE(v->needsCollapsing);
}

}  // namespace
}  // namespace VoxelTests
