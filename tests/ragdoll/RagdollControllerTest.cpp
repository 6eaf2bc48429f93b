/*
 * Builds small dolls in an empty world and checks the controller's bookkeeping: lost body paths,
 * HP, death, get-up time and the search for the nearest doll. A lost path takes HP, low HP kills,
 * and a death passes from the doll to the game controller's lists. The dolls share one static
 * registry, which the nearest search and the mass clean-up work on. The world must therefore be
 * reset around each test and stepped once before a doll is used.
 */
#include <gtest/gtest.h>

#include "control/GameController.h"
#include "engine/core/World.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"

using Engine::GameObject;
using Engine::Ref;
using Engine::Vector3;
using Engine::World;
using Orvik::Action::ActionDragDoll;
using Orvik::Controller::Break_Path;
using Orvik::Controller::GameController;
using Orvik::Controller::RagdollController;

namespace {

// Dolls made of a root controller and a posture child whose balance point sits at `at`;
// started by one world step so the controller has found its posture.
class RagdollControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { World::Get().Reset(); }
  void TearDown() override { World::Get().Reset(); }

  // Steps the whole world, so dolls made earlier in the same test advance by another 0.02 s with
  // each call. The balance point is placed before that step, and the nearest search measures to
  // it.
  RagdollController* Doll(const std::string& name, Vector3 at = Vector3(0)) {
    GameObject* root = GameObject::Create(name);
    auto* doll = root->AddComponent<RagdollController>();
    GameObject* posture = GameObject::Create("Posture", root);
    posture->AddComponent<ActionDragDoll>()->rtBalancePoint = GameObject::Create("Balance", posture);
    posture->GetComponent<ActionDragDoll>()->rtBalancePoint->transform().SetPosition(at);
    World::Get().Step(0.02f);
    return doll;
  }
};

TEST_F(RagdollControllerTest, StartFindsThePostureAndGivesItTheDollsOwnId) {
  RagdollController* a = Doll("A");
  RagdollController* b = Doll("B");
  ASSERT_NE(a->GetActionDragDoll(), nullptr);
  EXPECT_GE(a->randomId.size(), 11u);
  EXPECT_LE(a->randomId.size(), 16u);
  EXPECT_NE(a->randomId, b->randomId);
  EXPECT_EQ(a->GetActionDragDoll()->ragdoll_id, a->randomId);
  // The exact match needs a registry that held nothing before this test, and it fixes the order as
  // creation order, which decides ties in the nearest search.
  EXPECT_EQ(RagdollController::ragdoll_list, (std::vector<RagdollController*>{a, b}));
}

// HP runs 100, 80, 60, 40, 20 over the four calls. The repeated elbow is charged both times, so
// the doll dies after losing only three different paths.
TEST_F(RagdollControllerTest, EachLostPathCostsTwentyAndTheFourthKills) {
  RagdollController* d = Doll("D");
  d->SetBreakBodyPath(Break_Path::Elbow_L);
  d->SetBreakBodyPath(Break_Path::Elbow_L);
  EXPECT_FLOAT_EQ(d->hp_total, 60) << "a repeated path costs HP again";
  EXPECT_EQ(d->break_paths, std::vector<Break_Path>{Break_Path::Elbow_L}) << "but is recorded once";
  d->SetBreakBodyPath(Break_Path::Knee_L);
  EXPECT_FALSE(d->is_dead) << "40 is still above 30";
  EXPECT_FLOAT_EQ(d->CalcuTimeGetUp(), 7);
  d->SetBreakBodyPath(Break_Path::Ankle_R);
  EXPECT_TRUE(d->is_dead);
  EXPECT_FLOAT_EQ(d->hp_total, 20);
  EXPECT_EQ(d->break_paths.size(), 2u) << "the killing path is not recorded";

  d->SetBreakBodyPath(Break_Path::Head);
  EXPECT_FLOAT_EQ(d->hp_total, 20) << "a dead doll ignores lost paths";
  EXPECT_FALSE(d->HasBreakPath(Break_Path::Head));
}

TEST_F(RagdollControllerTest, LosingTheHeadKillsWhenTheTemplateSaysSo) {
  // Templates give the head its weight by raising min_hp_dead; the controller treats the head
  // like any other path.
  RagdollController* d = Doll("D");
  // One loss takes HP from 100 to exactly 80, so a doll dies when its HP equals the minimum, not
  // only when it falls below it.
  d->min_hp_dead = 80;
  d->SetBreakBodyPath(Break_Path::Head);
  EXPECT_TRUE(d->is_dead);
}

TEST_F(RagdollControllerTest, BothLegsCutAtOneLevelUnpinTheHips) {
  struct Case {
    Break_Path first, second;
    float spring;
  };
  // A knee with the opposite ankle is not a pair and leaves the spring at the controller's 20000.
  // The hip row names the right side first to show that order does not matter. Two losses leave 60
  // HP, so each doll is still alive when its spring is read.
  for (const Case& c : {Case{Break_Path::Knee_L, Break_Path::Knee_R, 10}, Case{Break_Path::Knee_L, Break_Path::Ankle_R, 20000},
                        Case{Break_Path::Hip_R, Break_Path::Hip_L, 10}, Case{Break_Path::Ankle_L, Break_Path::Ankle_R, 10}}) {
    RagdollController* d = Doll("D");
    d->GetActionDragDoll()->SetHipSpringInit(d->hipSpring);  // as the posture's set-up leaves it
    d->SetBreakBodyPath(c.first);
    d->SetBreakBodyPath(c.second);
    EXPECT_FLOAT_EQ(d->GetActionDragDoll()->HipSpringInit(), c.spring)
        << int(c.first) << " then " << int(c.second);
  }
}

TEST_F(RagdollControllerTest, GetUpTimeGrowsWithLostHpWithinFourToFifteen) {
  RagdollController* d = Doll("D");
  // The values fit 4 + (100 - hp) / 20 seconds: 50 HP gives 6.5. For -500 the sum is 34 and is cut
  // to 15; for 150 it is 1.5 and is raised to 4.
  for (auto [hp, seconds] : {std::pair{100.f, 4.f}, {50.f, 6.5f}, {40.f, 7.f}, {-500.f, 15.f}, {150.f, 4.f}}) {
    d->hp_total = hp;
    EXPECT_FLOAT_EQ(d->CalcuTimeGetUp(), seconds) << hp;
  }
}

TEST_F(RagdollControllerTest, NearestSkipsDeadDollsOnRequestAndKeepsTheFirstOnATie) {
  RagdollController* dead = Doll("Dead", Vector3(1, 0, 0));
  RagdollController* first = Doll("First", Vector3(0, 0, 3));
  RagdollController* second = Doll("Second", Vector3(0, 3, 0));
  Doll("Far", Vector3(0, 0, 5));
  dead->SetDead();
  EXPECT_EQ(RagdollController::GetNearest(Vector3(0), false), dead);
  EXPECT_EQ(RagdollController::GetNearest(Vector3(0), true), first) << "tie at 3: the one created first";
  // The list holds doll ids. With the first doll excluded, the other one at distance 3 wins over
  // the one at 5.
  EXPECT_EQ(RagdollController::GetNearestIgnoreTeam(Vector3(0), {first->randomId}), second);
  EXPECT_EQ(RagdollController::GetNearestIgnoreTeam(Vector3(0), {}), first) << "dead dolls are always skipped";
  EXPECT_EQ(RagdollController::GetNearest(Vector3(2000, 0, 0), false), nullptr) << "999 units and beyond";
}

TEST_F(RagdollControllerTest, NearestPassesOverDollsWithoutPostureOrBalancePoint) {
  GameObject::Create("Bare")->AddComponent<RagdollController>();
  RagdollController* noBalance = Doll("NoBalance");
  // This doll's balance point was at the origin, so it would win at distance 0 over the one at 10
  // if it were still counted.
  World::Destroy(noBalance->GetActionDragDoll()->rtBalancePoint.Get());
  RagdollController* far = Doll("Far", Vector3(0, 0, 10));
  World::Get().Step(0.02f);
  EXPECT_EQ(RagdollController::GetNearest(Vector3(0), false), far);

  World::Get().Reset();
  EXPECT_EQ(RagdollController::GetNearest(Vector3(0), false), nullptr);
}

TEST_F(RagdollControllerTest, DeathIsReportedToTheGameControllerOnce) {
  auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
  RagdollController* d = Doll("D");
  gc->lstDollCreated.emplace_back(d->gameObject());
  gc->count_doll = 1;
  // Four losses of the same path bring HP to 20 and kill on the last one. The direct call after
  // the loop is a second death, and the single entry and the count of 0, not -1, show that it is
  // not reported again.
  for (int i = 0; i < 4; ++i) d->SetBreakBodyPath(Break_Path::Head);
  d->SetDead();  // losing the head may report again
  EXPECT_TRUE(gc->lstDollCreated.empty());
  ASSERT_EQ(gc->lstDollDead.size(), 1u);
  EXPECT_EQ(gc->lstDollDead[0].Get(), d);
  EXPECT_EQ(gc->count_doll, 0);
}

TEST_F(RagdollControllerTest, WithoutPostureDeathOnlyMarksTheDoll) {
  auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
  auto* d = GameObject::Create("Bare")->AddComponent<RagdollController>();
  // The doll is put on the created list so that a report would have something to move; the empty
  // dead list then shows that none was made.
  gc->lstDollCreated.emplace_back(d->gameObject());
  World::Get().Step(0.02f);
  d->SetDead();
  EXPECT_TRUE(d->is_dead);
  EXPECT_TRUE(gc->lstDollDead.empty());
}

TEST_F(RagdollControllerTest, CleanAllDestroysEveryDollAndEmptiesTheRegistry) {
  Ref<GameObject> a(Doll("A")->gameObject());
  Doll("B");
  RagdollController::CleanAll();
  // The registry must be empty as soon as the call returns, before the world steps. It is read
  // again after the step to show that the destroyed dolls leave it empty.
  EXPECT_TRUE(RagdollController::ragdoll_list.empty());
  World::Get().Step(0.02f);
  EXPECT_FALSE(a);
  EXPECT_TRUE(RagdollController::ragdoll_list.empty());
}

}  // namespace
