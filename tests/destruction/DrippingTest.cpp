// Dripping releases pre-cut fragments near the oldest hit; status tinting; timed deletion.
#include <gtest/gtest.h>

#include "common/DelayDestroy.h"
#include "destruction/FragmentFile.h"
#include "destruction/VoxelFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"

namespace VoxelTests {
namespace {

// Spawns a voxel rod whose fragments are single cells, then drives the dripping, status and timed
// deletion calls on it and checks the outcome. A test records a hit point, queues drips, and steps
// frames until the pending count falls back to zero. Released fragments, the voxel count and the
// rebuild count then show what happened. The hit point has to be set before the drips are queued,
// because the search for fragments starts from it.
class Dripping : public VoxelWorldTest {
 protected:
  // A 1 x 8 x 1 rod (grid y) cut into eight one-cell fragments.
  VoxelObject* Rod(const std::function<void(VoxelObject&)>& more = {}) {
    // With x and z one cell wide, the flat index equals y, so entry k of the fragment file below
    // is the cell at height k.
    const std::string path = WriteModel("rod", {{{1, 8, 1}, Box({1, 8, 1})}});
    assets.Write("models/rod_0.txt", "0;1;2;3;4;5;6;7");
    return Spawn(path, [&](VoxelObject& o) {
      o.destructible = true;
      // Runs after the default, so a test can add to or override it.
      if (more) more(o);
    });
  }
};

// Measured from the hit on cell 3, squared distances are 0.01 for cell 3, 1.01 for cells 2 and 4,
// and 4.01 for cells 1 and 5. Only the first three are under 2.197, so four requested drips
// release three fragments and 8 - 3 = 5 voxels remain.
TEST_F(Dripping, ReleasesOnlyWhatLiesWithinReachAndRebuildsOnce) {
  // Drips join the other debris in the sandbox's container, which clearing the sandbox empties.
  GameObject* container = GameObject::Create("Container", GameObject::Create("Scene"));
  VoxelObject* v = Rod([](VoxelObject& o) {
    o.destructionGS->maxVoxelDistance = 1.3f;  // reach: squared distance up to 1.3^3 = 2.197
    o.destructionGS->timeRemoveDestroy = 5;
  });
  v->SetLastPointDestruction(CellPoint(*v, {0, 3, 0}) + Vector3(0.1f, 0, 0));
  const int builds = v->rebuildCount();
  v->AddDestructionDripping(4);
  // The whole request counts as one pending destruction, not one per drip.
  EXPECT_EQ(v->destructionCount, 1);
  Frames(3);
  EXPECT_EQ(v->destructionCount, 0);
  EXPECT_EQ(v->rebuildCount(), builds + 1);
  EXPECT_EQ(v->GetVoxelCount(), 5) << "cells 2, 3 and 4 lie within reach; the fourth drip finds nothing";
  int released = 0;
  for (auto& f : v->fragmentsT) {
    // Fragments that were not released stay in the list but inactive, and a deleted one tests as
    // null.
    if (!f || !f->activeSelf()) continue;
    ++released;
    EXPECT_EQ(f->parent(), container);
    EXPECT_EQ(f->tag(), "ragdoll_voxel");
    EXPECT_FALSE(f->GetComponent<RigidBody>()->useGravity());
    GameObject* model = f->Find("VoxelModel 1");
    EXPECT_FALSE(model->activeSelf());
    EXPECT_FALSE(model->GetComponent<MeshCollider>()->enabled());
    ASSERT_NE(f->GetComponent<Orvik::Helper::DelayDestroy>(), nullptr);
    EXPECT_FLOAT_EQ(f->GetComponent<Orvik::Helper::DelayDestroy>()->delay, 0.1f);
  }
  EXPECT_EQ(released, 3);
  // The three frames above had to end before the 0.1 s timer; these ten have to run past it.
  Frames(10);
  int left = 0;
  for (auto& f : v->fragmentsT) left += f ? 1 : 0;
  EXPECT_EQ(left, 5) << "released drips are deleted 0.1 s later";
}

// No hit point is set, so nothing is released and all 8 voxels stay, yet the pending count still
// returns to zero and one rebuild still runs.
TEST_F(Dripping, WithoutARecordedPointTheDripStillEnds) {
  VoxelObject* v = Rod();
  const int builds = v->rebuildCount();
  v->AddDestructionDripping(2);
  Frames(3);
  EXPECT_EQ(v->destructionCount, 0);
  EXPECT_EQ(v->rebuildCount(), builds + 1);
  EXPECT_EQ(v->GetVoxelCount(), 8);
}

TEST_F(Dripping, AnEffectMaterialKeepsTheFragmentInPlaceAndUndeleted) {
  // A positive time rules out the setting as the reason why no timer is found below.
  VoxelObject* v = Rod([](VoxelObject& o) { o.destructionGS->timeRemoveDestroy = 5; });
  v->SetLastPointDestruction(CellPoint(*v, {0, 0, 0}));
  v->AddDestructionStatus(1, Material::Create("VoxelDissolve"));
  Frames(3);
  GameObject* f = v->fragmentsT[0].Get();
  ASSERT_TRUE(f && f->activeSelf());
  EXPECT_EQ(f->parent(), v->fragmentParent.Get()) << "not detached";
  EXPECT_EQ(f->GetComponent<Orvik::Helper::DelayDestroy>(), nullptr);
}

TEST_F(Dripping, AutoDestroyDelays) {
  VoxelObject* v = Rod([](VoxelObject& o) { o.destructionGS->timeRemoveDestroy = 5; });
  GameObject* a = GameObject::Create("A");
  v->AddAutoDestroy(a, Material::Create("Voxel"), 1);
  EXPECT_EQ(a->GetComponent<Orvik::Helper::DelayDestroy>(), nullptr) << "never with an effect material";
  float lo = 100, hi = -100;
  // The delays spread over 5 - 2 = 3 to 5 + 2 = 7 seconds. With 200 draws spread evenly, missing
  // the lowest or highest half second is practically impossible, so the bounds below also prove
  // that the range is really used.
  for (int i = 0; i < 200; ++i) {
    GameObject* b = GameObject::Create("B");
    v->AddAutoDestroyRandom(b, nullptr);
    const float d = b->GetComponent<Orvik::Helper::DelayDestroy>()->delay;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_GE(lo, 3.0f);
  EXPECT_LE(hi, 7.0f);
  EXPECT_LT(lo, 3.5f);
  EXPECT_GT(hi, 6.5f);
  v->destructionGS->timeRemoveDestroy = -1;
  GameObject* c = GameObject::Create("C");
  v->AddAutoDestroyRandom(c, nullptr);
  EXPECT_EQ(c->GetComponent<Orvik::Helper::DelayDestroy>(), nullptr) << "no timer unless timeRemoveDestroy > 0";
}

TEST_F(Dripping, StatusTintUsesOneCopyOfTheMaterial) {
  VoxelObject* v = Rod();
  const MaterialPtr flame = Material::Create("VoxelDissolve");
  flame->SetFloat("_FullGlowDissolveFade", 0.9f);
  v->AddDestructionStatusModel("_FullGlowDissolveFade", 0.4f, flame);
  const MaterialPtr copy = v->materialStatus;
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, flame);
  EXPECT_FLOAT_EQ(copy->GetFloat("_FullGlowDissolveFade"), 0.4f);
  auto* r = v->modelChild()->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(), copy);
  // A second call must write into the existing copy; reading the value back through the renderer
  // shows that the change reaches the displayed material.
  v->AddDestructionStatusModel("_FullGlowDissolveFade", 0.1f, flame);
  EXPECT_EQ(v->materialStatus, copy);
  EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_FullGlowDissolveFade"), 0.1f);
  EXPECT_FLOAT_EQ(flame->GetFloat("_FullGlowDissolveFade"), 0.9f) << "the given material is left alone";
}

}  // namespace
}  // namespace VoxelTests
