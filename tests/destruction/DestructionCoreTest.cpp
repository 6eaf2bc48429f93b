// What a hit removes in each mode, and how hits share one rebuild.
#include <gtest/gtest.h>

#include "destruction/FragmentFile.h"
#include "destruction/VoxelFixture.h"
#include "destruction/VoxelGridQuery.h"
#include "destruction/VoxelStruct.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"

namespace VoxelTests {
namespace {

using VoxelDestruction::DestructionType;

// Two kinds of 8^3 target: `Cube` for the modes that pick single cells, `PreCut` for a model that
// comes with its fragments. A hit asks for floor(strength x 30) cells unless a test changes the
// factor, so the expected counts can be worked out by hand.
class DestructionCore : public VoxelWorldTest {
 protected:
  VoxelObject* Cube(DestructionType type, const std::function<void(VoxelObject&)>& more = {}) {
    const std::string path = WriteModel("cube8", {{{8, 8, 8}, Box({8, 8, 8})}});
    return Spawn(path, [&](VoxelObject& v) {
      v.destructible = true;
      v.destructionType = type;
      // Comes last, so a test can override what is set above, as the indestructible model does.
      if (more) more(v);
    });
  }
  // An 8^3 cube whose fragment file cuts it into 64 blocks of 2^3 cells.
  VoxelObject* PreCut(const std::function<void(VoxelObject&)>& more = {}) {
    const std::string path = WriteModel("blocks", {{{8, 8, 8}, Box({8, 8, 8})}});
    VoxelDestruction::FragmentFile::Fragments f;
    for (int bz = 0; bz < 4; ++bz)
      for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 4; ++bx) {
          // One fragment is a list of flat cell indices, x + 8 * (y + 8 * z). Block (1, 0, 0)
          // holds 2, 3, 10, 11, 66, 67, 74 and 75.
          auto& cells = f.emplace_back();
          for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
              for (int x = 0; x < 2; ++x) cells.push_back((bx * 2 + x) + 8 * ((by * 2 + y) + 8 * (bz * 2 + z)));
        }
    // The file is tied to the model by its name: "blocks" goes with "blocks_0.txt". It has to be
    // written before the spawn that reads it.
    assets.Write("models/blocks_0.txt", VoxelDestruction::FragmentFile::Format(f));
    return Spawn(path, [&](VoxelObject& v) {
      v.destructible = true;
      if (more) more(v);
    });
  }
};

struct ThresholdCase {
  const char* name;
  DestructionType type;
  float strength;
  // 0.36 x 30 = 10.8 gives 10 cells. 0.35 x 30 = 10.5 would give 10 as well, so the 0 there comes
  // from the minimum and not from rounding.
  int removed;
};

TEST_F(DestructionCore, StrengthMustBeAboveTheMinimum) {
  const ThresholdCase cases[] = {{"passive at 0.35", DestructionType::PassiveVoxelRemoval, 0.35f, 0},
                                 {"passive at 0.36", DestructionType::PassiveVoxelRemoval, 0.36f, 10},
                                 {"active at 0.35", DestructionType::ActiveVoxelRemoval, 0.35f, 0},
                                 {"active at 0.36", DestructionType::ActiveVoxelRemoval, 0.36f, 10}};
  for (const auto& c : cases) {
    // Clears out the previous case's model and loose cubes, which would otherwise be counted by
    // name again.
    World::Get().Reset();
    VoxelObject* v = Cube(c.type);
    v->AddDestruction(c.strength, CellPoint(*v, {4, 4, 4}), Vector3(0, 0, -1));
    Frames(4);
    EXPECT_EQ(512 - v->GetVoxelCount(), c.removed) << c.name;
    const auto cubes = Named("Model Voxel");
    // Active removal turns each lost cell into a loose cube; passive removal just drops it.
    EXPECT_EQ(static_cast<int>(cubes.size()), c.type == DestructionType::ActiveVoxelRemoval ? c.removed : 0) << c.name;
    for (GameObject* cube : cubes) {
      EXPECT_TRUE(cube->activeSelf()) << "shown with the rebuilt mesh";
      // Each cube gets one cell's share of the model's mass of 10.
      EXPECT_NEAR(cube->GetComponent<RigidBody>()->mass(), 10.0f / 512, 1e-6f);
    }
  }
}

TEST_F(DestructionCore, OverrideMaxLimitsTheReach) {
  VoxelObject* v = Cube(DestructionType::PassiveVoxelRemoval);
  const VoxelDestruction::VoxelData before = v->data;
  // The last argument is the reach. Cell (4, 4, 4) is at least 3 cells from each side, so the
  // whole ball of radius 2 fits in the grid: 1 + 6 + 12 + 8 + 6 = 33 cells.
  v->AddDestruction(10, CellPoint(*v, {4, 4, 4}), Vector3(0, 0, -1), 2);
  Frames(4);
  int removed = 0;
  for (size_t i = 0; i < before.Blocks.size(); ++i) {
    if (v->data.Blocks[i].active) continue;
    ++removed;
    const auto p = VoxelDestruction::VoxelGridQuery::To3D(static_cast<int>(i), before.Size);
    EXPECT_LE(glm::distance(Vector3(p), Vector3(4, 4, 4)), 2.0f + 1e-5f);
  }
  EXPECT_EQ(removed, 33) << "every cell within 2 units, and nothing else, although 300 were asked for";
}

TEST_F(DestructionCore, FragmentationCutsPiecesUntilTheCountIsSpent) {
  GameObject* scene = GameObject::Create("Scene");
  // Must exist before the hit, as the pieces are put under it.
  GameObject* container = GameObject::Create("Container", scene);
  VoxelObject* v = Cube(DestructionType::FragmentationRemoval, [](VoxelObject& o) {
    // With 3 and 4 the pieces come out at 3 cells each, so the upper bound is not reached and the
    // result does not depend on chance.
    o.destructionFNRS->minFragmentSize = 3;
    o.destructionFNRS->maxFragmentSize = 4;
  });
  v->AddDestruction(0.36f, CellPoint(*v, {4, 4, 4}), Vector3(0, 0, -1));  // R = 10
  Frames(6);
  const auto pieces = Named("Model Fragment");
  ASSERT_EQ(pieces.size(), 3u) << "j goes 0, 4, 8, 12";
  // Three pieces of 3 cells. Each moves the count on by 4, so 9 cells are gone when 12 passes the
  // 10 asked for.
  EXPECT_EQ(v->GetVoxelCount(), 512 - 9);
  for (GameObject* p : pieces) {
    EXPECT_EQ(p->parent(), container) << "debris lives in the scene's container";
    EXPECT_TRUE(p->activeInHierarchy());
    EXPECT_EQ(p->tag(), "ragdoll_voxel");
    EXPECT_NEAR(p->GetComponent<RigidBody>()->mass(), 10.0f / 512 * 3, 1e-5f);
    EXPECT_EQ(p->GetComponent<VoxelDestruction::VoxelStruct>(), nullptr) << "plain debris when not resetable";
    ASSERT_NE(p->Find("VoxelModel 1"), nullptr);
  }
}

TEST_F(DestructionCore, BoxCutPieceSitsWhereItsCellsWere) {
  VoxelObject* v = Cube(DestructionType::FragmentationRemoval, [](VoxelObject& o) {
    o.destructionFNRS->createVoxelSquare = true;
    o.destructionFNRS->minFragmentSize = 3;
    o.destructionFNRS->maxFragmentSize = 4;
    // Lets the piece be checked right after the hit, with no frames run in between.
    o.delayRecalculation = false;
    o.objectScale = 0.5f;
  });
  // Position, rotation and the scale of 0.5 all differ from the defaults, so a piece placed
  // without one of them would show up as an offset.
  v->transform().SetPositionAndRotation(Vector3(1, 2, 3), Euler(0, 30, 0));
  const VoxelDestruction::VoxelData before = v->data;
  v->AddDestruction(0.36f, CellPoint(*v, {4, 4, 4}), Vector3(0, 0, -1));
  const auto pieces = Named("Model Fragment");
  ASSERT_EQ(pieces.size(), 1u) << "17 cells spend the count of 10 at once";
  // Starts above the highest cell index, 7, so the first removed cell replaces it on all axes.
  Vector3 m(100);
  int removed = 0;
  for (size_t i = 0; i < before.Blocks.size(); ++i)
    if (!v->data.Blocks[i].active) {
      ++removed;
      // The lowest corner of the removed cells is where the piece's own grid begins.
      m = glm::min(m, Vector3(VoxelDestruction::VoxelGridQuery::To3D(static_cast<int>(i), before.Size)));
    }
  EXPECT_EQ(removed, 17) << "the hit cell and the box but its first cell";
  EXPECT_TRUE(v->data.Blocks[static_cast<size_t>(VoxelDestruction::VoxelGridQuery::To1D({3, 3, 3}, before.Size))].active);
  GameObject* pieceChild = pieces[0]->Find("VoxelModel 1");
  // The origin alone would only prove the position; the second point also catches a wrong rotation
  // or scale.
  for (const Vector3 q : {Vector3(0), Vector3(1, 2, 1)})
    EXPECT_NEAR(glm::distance(pieceChild->transform().TransformPoint(q), v->modelChild()->transform().TransformPoint(m + q)),
                0, 1e-4f);
}

TEST_F(DestructionCore, PreCutHitsReleaseTheNearestFragmentsUpToTheCap) {
  struct Case {
    const char* name;
    float strength;
    int cap;
    bool job;
    int released;
    // Cells per unit of strength. With 5, strength 0.5 asks for 2.5 cells, less than the 8 of one
    // fragment, and one is still released.
    float perStrength = 30;
  };
  const Case cases[] = {{"strength 1: K = 8, capped to 6", 1, 6, true, 6},
                        {"strength 0.4: K = 3", 0.4f, 6, true, 3},
                        {"S below one fragment still releases one", 0.5f, 6, true, 1, 5},
                        {"cap 0 releases nothing", 1, 0, true, 0},
                        {"without the job: cells up to floor(S) = 30", 1, 6, false, 4}};
  // Without the job, fragments are released until 30 cells are reached: three hold 24, so a fourth
  // goes too, making 32.
  for (const auto& c : cases) {
    World::Get().Reset();
    // Released pieces go under the sandbox's container, and still count as released.
    GameObject* container = GameObject::Create("Container", GameObject::Create("Scene"));
    VoxelObject* v = PreCut([&](VoxelObject& o) {
      o.max_fragment_removal = c.cap;
      o.destructionPFS->useJobFragmentation = c.job;
      o.destructionGS->collisionStrength = c.perStrength;
    });
    // The counts below are taken from 64, so a model that did not load its fragments stops the
    // test here.
    ASSERT_EQ(v->GetTotalFragmentActive(), 64) << c.name;
    const Vector3 point = CellPoint(*v, {0, 0, 0});
    v->AddDestruction(c.strength, point, Vector3(0, 0, -1));
    // The search gets a frame and releases after that frame's physics; without it the release
    // is immediate.
    if (c.job) Frames(1);
    EXPECT_EQ(v->GetTotalFragmentActive(), 64 - c.released) << c.name;
    EXPECT_EQ(v->GetVoxelCount(), 512 - 8 * c.released) << c.name;
    int moving = 0;
    // Entries can be null. Released pieces stay in the list and are told apart by their new
    // parent.
    for (auto& f : v->fragmentsT)
      if (f && f->parent() == container) {
        EXPECT_TRUE(f->activeSelf());
        // The hit points along -z, so a pushed piece has a negative z velocity.
        moving += f->GetComponent<RigidBody>()->velocity().z < 0 ? 1 : 0;
      }
    EXPECT_EQ(moving, c.released) << c.name << ": pushed along the hit direction";
    Frames(3);
    // Later frames must not release more for the same hit.
    EXPECT_EQ(v->GetTotalFragmentActive(), 64 - c.released) << c.name;
  }
}

TEST_F(DestructionCore, ABurstOfHitsCostsOneRebuild) {
  VoxelObject* v = Cube(DestructionType::PassiveVoxelRemoval);
  const int builds = v->rebuildCount();
  v->AddDestruction(0.5f, CellPoint(*v, {0, 0, 0}), Vector3(0, 0, -1));
  // The opposite corner, so the two hits do not compete for cells: 15 each, 30 together.
  v->AddDestruction(0.5f, CellPoint(*v, {7, 7, 7}), Vector3(0, 0, -1));
  // Both are still pending here; the frames below work them off in one rebuild.
  EXPECT_EQ(v->destructionCount, 2);
  Frames(4);
  EXPECT_EQ(v->rebuildCount(), builds + 1);
  EXPECT_EQ(v->destructionCount, 0);
  EXPECT_EQ(v->GetVoxelCount(), 512 - 30);
  EXPECT_EQ(v->lastPointDestruction.size(), 2u);
}

TEST_F(DestructionCore, PercentageTrackingReplacesTheHitEvent) {
  const std::string path = WriteModel("tile", {{{10, 10, 1}, Box({10, 10, 1})}});
  int hits = 0;
  std::vector<float> fractions;
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    o.destructionType = DestructionType::PassiveVoxelRemoval;
    // With this set the hit is reported with the fraction lost, and the plain hit event stays
    // silent.
    o.destroyDestructionPercentage = true;
  });
  v->onDestruction->Subscribe([&](Vector3, float) { ++hits; });
  v->onDestructionPercentage->Subscribe([&](Vector3, float, float f) { fractions.push_back(f); });
  // Asks for 25.5 cells, which is cut to 25 of the 100, or 0.25. The half keeps float rounding
  // from ending up just below 25.
  v->AddDestruction(25.5f / 30, CellPoint(*v, {5, 5, 0}), Vector3(0, 0, -1));
  Frames(3);
  ASSERT_EQ(fractions.size(), 1u);
  EXPECT_FLOAT_EQ(fractions[0], 0.25f);
  EXPECT_EQ(hits, 0);
}

TEST_F(DestructionCore, HitsOnInactiveOrIndestructibleModelsAreIgnored) {
  VoxelObject* off = Cube(DestructionType::PassiveVoxelRemoval, [](VoxelObject& o) { o.destructible = false; });
  off->AddDestruction(1, CellPoint(*off, {4, 4, 4}), Vector3(0, 0, -1));
  VoxelObject* hidden = Cube(DestructionType::PassiveVoxelRemoval);
  // Only the holder is switched off, so the model is inactive through its parent and not by its
  // own flag.
  hidden->gameObject()->parent()->SetActive(false);
  // Enters one step further in than `AddDestruction`, so the check for inactive models has to hold
  // here too. Strength 1 would otherwise cost 30 cells.
  hidden->ComputeCollision(1, Vector3(0), Vector3(0, 0, -1), -1);
  Frames(3);
  EXPECT_EQ(off->GetVoxelCount(), 512);
  EXPECT_EQ(hidden->GetVoxelCount(), 512);
  EXPECT_EQ(hidden->destructionCount, 0);
}

TEST_F(DestructionCore, PhysicsOnCollisionMakesTheModelABody) {
  VoxelObject* v = Cube(DestructionType::PassiveVoxelRemoval, [](VoxelObject& o) {
    o.destructionGS->physicsOnCollision = true;
    o.totalMass = 7;
  });
  // No body before the hit, so the one found afterwards comes from it.
  EXPECT_EQ(v->modelChild()->GetComponent<RigidBody>(), nullptr);
  v->AddDestruction(0.5f, CellPoint(*v, {4, 4, 4}), Vector3(0, 0, -1));
  Frames(3);
  auto* rb = v->modelChild()->GetComponent<RigidBody>();
  ASSERT_NE(rb, nullptr);
  // The full mass, although the hit has just removed 15 of the 512 cells.
  EXPECT_FLOAT_EQ(rb->mass(), 7);
  EXPECT_TRUE(v->activeRb);
}

TEST_F(DestructionCore, TheHitEffectTakesTheLastRemovedColour) {
  assets.Write("templates/spark.json", R"({"name": "Spark", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})");
  // Drops templates loaded earlier so that the file just written is read; the call at the end
  // keeps it from staying cached for later tests.
  Templates::ClearCache();
  for (const bool reach : {true, false}) {
    World::Get().Reset();
    VoxelObject* v = Cube(DestructionType::PassiveVoxelRemoval, [](VoxelObject& o) { o.particle = "spark"; });
    const Vector3 normal(1, 0, 0);
    // The second point lies 20 units off the model and its hit reaches only 1, so it asks for
    // voxels but finds none.
    const Vector3 point = reach ? CellPoint(*v, {7, 4, 4}) : CellPoint(*v, {7, 4, 4}) + Vector3(20, 0, 0);
    v->AddDestruction(0.5f, point, normal, reach ? -1 : 1);
    Frames(2);
    const auto sparks = Named("Spark");
    ASSERT_EQ(sparks.size(), 1u) << "shown whenever the hit asked for voxels";
    const Color c = sparks[0]->GetComponent<ParticleSystem>()->startColor;
    const Color expected = reach ? Color(200 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1) : Color(1, 0, 1, 1);
    EXPECT_NEAR(glm::distance(c, expected), 0, 1e-5f) << (reach ? "cell colour" : "magenta when nothing was removed");
    // The effect's up axis follows the hit normal, here +x, and so differs from an unrotated one.
    EXPECT_NEAR(glm::distance(sparks[0]->transform().up(), normal), 0, 1e-5f);
    // 60 steps of 0.02 s are 1.2 s, just past the effect's one second.
    Frames(60);
    EXPECT_EQ(CountNamed("Spark"), 0) << "deleted after a second";
  }
  Templates::ClearCache();
}

}  // namespace
}  // namespace VoxelTests
