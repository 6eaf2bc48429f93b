// The doll's posture: set-up of its drag bones, getting up by itself, staying down while held
// and once dead.
#include "DollFixture.h"

#include "ragdoll/ActionRagdollDamageReciver.h"

namespace DollTests {

using PostureTest = DollTest;

TEST_F(PostureTest, SetUpGivesEveryBoneAHandleThatFindsItsOwnAttachment) {
  Doll d = Spawn();
  Settle(d);
  EXPECT_EQ(d.posture->ragdoll_id, d.controller->randomId);
  EXPECT_EQ(d.posture->ragdollController.Get(), d.controller);
  EXPECT_FLOAT_EQ(d.posture->HipSpringInit(), d.controller->hipSpring);
  EXPECT_FLOAT_EQ(d.ragdoll->hipPinSpring, d.controller->hipSpring);
  ASSERT_EQ(d.posture->lstBoneRagdoll.size(), d.ragdoll->allBones().size());
  EXPECT_EQ(d.posture->GetRootBone(), d.Bone(HumanBone::Pelvis));
  for (const auto& h : d.posture->lstBoneRagdoll) {
    SCOPED_TRACE(h->gameObject()->name());
    EXPECT_EQ(h->GetIdBone(), d.controller->randomId + "_" + h->gameObject()->name());
    ASSERT_NE(h->GetAttachBone(), nullptr);
    EXPECT_EQ(h->GetAttachBone()->gameObject()->parent(), h->gameObject());
    EXPECT_EQ(d.posture->GetBoneByAttach(h->GetAttachBone()->gameObject()), h->gameObject());
    EXPECT_EQ(h->GetBone()->object.Get(), h->gameObject());
  }
  EXPECT_EQ(d.posture->GetBoneByAttach(nullptr), nullptr);

  // Neighbours run along the joints: the upper arm has the lower arm below and the chest above.
  RagdollAttachBone* arm = d.Attach(HumanBone::UpperArm_L);
  ASSERT_EQ(arm->lstChildsBone.size(), 1u);
  EXPECT_EQ(arm->lstChildsBone[0].Get(), d.Bone(HumanBone::LowerArm_L));
  EXPECT_EQ(arm->parentBone.Get(), d.Bone(HumanBone::Chest));
  EXPECT_EQ(d.Attach(HumanBone::Pelvis)->parentBone.Get(), nullptr);
  EXPECT_EQ(d.Attach(HumanBone::Pelvis)->lstChildsBone.size(), 3u);  // spine and both legs
}

TEST_F(PostureTest, NearestLivingBoneAndAttackableBonesSkipDeadParts) {
  Doll d = Spawn();
  Settle(d);
  const Vector3 nearHead = d.Bone(HumanBone::Head)->transform().position() + Vector3(0, 0.3f, 0);
  EXPECT_EQ(d.posture->GetBoneAliveNearest(nearHead), d.Bone(HumanBone::Head));
  d.Attach(HumanBone::Head)->is_dead = true;
  GameObject* next = d.posture->GetBoneAliveNearest(nearHead);
  EXPECT_NE(next, nullptr);
  EXPECT_NE(next, d.Bone(HumanBone::Head));
  EXPECT_EQ(d.posture->GetBoneAttack().size(), d.posture->lstBoneRagdoll.size() - 1);
  for (auto& a : d.posture->ragdollAttachBones) a->is_avaiable_voxel = false;
  EXPECT_TRUE(d.posture->GetBoneAttack().empty());
}

TEST_F(PostureTest, AKnockedDownDollGetsUpOnceSettledAndStandsAgain) {
  Doll d = Spawn();
  Settle(d);
  Run(1.0f);
  const float standing = Pelvis(d);
  d.posture->StopComputeAutoGetUp();
  d.ragdoll->ImpactAllLimbs(Vector3(0, 0, 3), 0.1f);
  ASSERT_TRUE(d.posture->IsFalling());

  // Settled: the floor under the hips and the spine at rest, lying in a pose it can get up
  // from. The get-up starts once that has held for 1 s of game time in all.
  float settledFor = 0;
  ASSERT_TRUE(RunUntil(8.0f, [&] {
    if (d.posture->IsGetting()) return true;
    const bool settled = d.ragdoll->CanGetUp(0.35f, false) != RagdollLyingPose::None &&
                         d.ragdoll->ProbeGroundBelowHips(d.posture->groundMaskForGetup, 0.6f) &&
                         d.ragdoll->SpineLimbSpin() < 1.0f && d.ragdoll->SpineLimbSpeed() < 0.1f;
    if (settled) settledFor += Time::deltaTime();
    return false;
  })) << "the doll never got up";
  EXPECT_FALSE(d.posture->IsFalling());
  EXPECT_NEAR(settledFor, 1.0f, 2 * 0.025f) << "settled for that long, within two frames";

  // At full body HP a get-up takes 4 s; starting another on the way up changes nothing.
  Run(2.0f);
  EXPECT_TRUE(d.posture->IsGetting());
  d.posture->AutoGetUpCode(0);
  Run(2.1f);
  EXPECT_FALSE(d.posture->IsGetting());
  Run(1.0f);
  EXPECT_NEAR(Pelvis(d), standing, 0.1f * standing);
  EXPECT_NEAR(d.ragdoll->musclePower, d.posture->initialMuscles, 1e-3f);
}

TEST_F(PostureTest, HeldOrUnsettledDollsWaitAndAnUnsettledOneRisesAfterTwentySeconds) {
  Doll d = Spawn();
  Settle(d);
  // No ground counts for this doll: it never settles.
  d.posture->groundMaskForGetup = 0;
  d.posture->StopComputeAutoGetUp();

  // The counter grows while the doll lies unsettled; a grab or a hit puts it back to 0 and
  // keeps it there.
  Run(3.0f);
  ASSERT_GT(d.posture->toWaitGetUp, 2.0f);
  d.posture->dragging = true;
  Run(3.0f);
  EXPECT_FLOAT_EQ(d.posture->toWaitGetUp, 0) << "a held doll's counter starts over";
  EXPECT_FALSE(d.posture->IsGetting());

  d.posture->dragging = false;
  Run(3.0f);
  ASSERT_GT(d.posture->toWaitGetUp, 2.0f);
  auto* damage = d.controller->gameObject()->AddComponent<Orvik::Action::Receiver::ActionRagdollDamageReciver>();
  d.posture->damageReciver = damage;
  damage->isGetDamage = true;
  Run(3.0f);
  EXPECT_FLOAT_EQ(d.posture->toWaitGetUp, 0) << "so does a recent hit's";
  damage->isGetDamage = false;

  Run(19.0f);
  EXPECT_FALSE(d.posture->IsGetting());
  EXPECT_GT(d.posture->toWaitGetUp, 18.0f);
  Run(1.5f);
  EXPECT_TRUE(d.posture->IsGetting());
  EXPECT_LT(d.posture->toWaitGetUp, 1.0f) << "a get-up clears the counter";
}

TEST_F(PostureTest, ADeadDollGoesLimpAndNeverGetsUp) {
  Doll d = Spawn();
  Settle(d);
  d.controller->SetDead();
  EXPECT_TRUE(d.posture->IsFalling());
  Run(12.0f);
  EXPECT_FALSE(d.posture->IsGetting());
  EXPECT_TRUE(d.posture->IsFalling());
  EXPECT_NEAR(d.ragdoll->musclePower, 0.08f, 1e-4f);
  EXPECT_FLOAT_EQ(d.ragdoll->rightArmForce, 1);
  EXPECT_LT(Pelvis(d), 0.4f) << "it lies on the floor";
  d.posture->AutoGetUpCode(0);
  EXPECT_FALSE(d.posture->IsGetting());
}

TEST_F(PostureTest, WithBothAnklesCutTheGetUpRunsOnAHipSpringTooWeakToStand) {
  Doll d = Spawn();
  Settle(d);
  Run(1.0f);
  const float standing = Pelvis(d);
  d.controller->SetBreakBodyPath(Break_Path::Ankle_L);
  d.controller->SetBreakBodyPath(Break_Path::Ankle_R);
  d.posture->StopComputeAutoGetUp();
  Run(1.0f);
  d.posture->AutoGetUpCode(0);
  ASSERT_TRUE(d.posture->IsGetting());
  EXPECT_FLOAT_EQ(d.posture->HipSpringInit(), RagdollController::kLegsCutHipSpring);
  Run(d.controller->CalcuTimeGetUp() + 1.0f);
  EXPECT_LT(Pelvis(d), 0.8f * standing) << "it sinks down again";
}

}  // namespace DollTests
