// Standing, pushes, free fall and getting up of the capsule doll on a floor.
#include "RagdollFixture.h"

#include "engine/physics/CharacterJoint.h"

namespace RagdollTests {

TEST_F(RagdollTest, DroppedFromOneMetreStandsCalmAtItsAnimatedHeight) {
  RagdollAnimator* r = SpawnDoll(Vector3(0, 1, 0));
  ASSERT_NE(r, nullptr);
  Run(2.0f);
  ASSERT_TRUE(r->isReady());
  ASSERT_EQ(r->chain().size(), 12u);
  EXPECT_EQ(r->chain().front()->bone, int(HumanBone::Pelvis));
  ASSERT_NE(r->leftFoot(), nullptr);
  ASSERT_NE(r->rightFoot(), nullptr);
  const float animated = r->AnimatedPosition(int(HumanBone::Pelvis)).y;
  EXPECT_NEAR(PelvisHeight(r), animated, 0.1f * animated);
  float fastest = 0;
  Run(2.0f, [&] {
    fastest = std::max(fastest, glm::length(Body(r, HumanBone::Pelvis)->velocity()));
    EXPECT_NEAR(PelvisHeight(r), r->AnimatedPosition(0).y, 0.1f * animated);
  });
  EXPECT_LT(fastest, 0.05f);
  EXPECT_GT(Body(r, HumanBone::Head)->position().y, 1.4f);
  EXPECT_FALSE(r->isFreeFall());
  EXPECT_EQ(r->CanGetUp(), RagdollLyingPose::None);
}

TEST_F(RagdollTest, PushedGentlySwaysAndRecovers) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(2.0f);
  RigidBody* head = Body(r, HumanBone::Head);
  const Vector3 before = head->position();
  Body(r, HumanBone::Chest)->AddForce(Vector3(0, 0, 60), ForceMode::Impulse);
  float sway = 0;
  Run(1.0f, [&] { sway = std::max(sway, glm::length(head->position() - before)); });
  EXPECT_GT(sway, 0.03f) << "a push moves the upper body";
  Run(2.0f);
  EXPECT_LT(glm::length(head->position() - before), 0.1f);
  EXPECT_LT(MaxBoneSpeed(r), 0.1f);
  EXPECT_FALSE(r->isFreeFall());
}

TEST_F(RagdollTest, FreeFallCollapsesBendingAndLiesStill) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(1.0f);
  r->SetFreeFall(true);
  EXPECT_TRUE(r->isFreeFall());
  // Angle (degrees) between a bone and its parent now.
  auto Bend = [&](RagdollAnimator* d, HumanBone child, HumanBone parent) {
    return Angle(Body(d, parent)->rotation(), Body(d, child)->rotation());
  };
  float maxBend = 0;
  Run(2.0f, [&] {
    maxBend = std::max({maxBend, Bend(r, HumanBone::UpperLeg_L, HumanBone::Pelvis), Bend(r, HumanBone::LowerLeg_L, HumanBone::UpperLeg_L),
                        Bend(r, HumanBone::Spine, HumanBone::Pelvis) + Bend(r, HumanBone::Chest, HumanBone::Spine)});
  });
  EXPECT_LT(PelvisHeight(r), 0.35f) << "it went down";
  EXPECT_GT(maxBend, 20.0f) << "it folds at the joints on the way, not like a stick";
  Run(2.0f);
  float fastest = 0;
  Run(0.5f, [&] { fastest = std::max(fastest, MaxBoneSpeed(r)); });
  EXPECT_LT(fastest, 0.1f) << "lying still within 4 s";
  EXPECT_GT(LowestBone(r), 0.0f);
  EXPECT_TRUE(r->ProbeGroundBelowHips(~0u, 0.6f));
  EXPECT_LT(r->SpineLimbSpeed(), 0.1f);
  EXPECT_LT(r->SpineLimbSpin(), 1.0f);
}

// Lying on its back or face, the doll gets up within the get-up time plus 1 s and stands.
TEST_F(RagdollTest, GetsUpFromBackAndFront) {
  struct Case {
    float push;
    RagdollLyingPose pose;
    float rootTurn;  // degrees the root is turned from the lying body's heading
  };
  for (const Case c : {Case{-90, RagdollLyingPose::Back, 0}, Case{90, RagdollLyingPose::Front, 0},
                       Case{-90, RagdollLyingPose::Back, 90}, Case{90, RagdollLyingPose::Front, -100}}) {
    SCOPED_TRACE(std::string(c.pose == RagdollLyingPose::Back ? "back" : "front") + ", root turned " +
                 std::to_string(int(c.rootTurn)));
    TearDown();
    SetUp();
    RagdollAnimator* r = SpawnDoll();
    ASSERT_NE(r, nullptr);
    Run(1.0f);
    r->SetFreeFall(true);
    Body(r, HumanBone::Chest)->AddForce(Vector3(0, 0, c.push), ForceMode::Impulse);
    Run(4.0f);
    ASSERT_EQ(r->CanGetUp(), c.pose);
    if (c.rootTurn != 0) r->walkingRoot()->SetRotation(AngleAxis(c.rootTurn, Vec3::up));
    const float T = 4.0f;
    r->GetUpWithoutTurning(~0u, 1.0f, 0.8f, T);
    EXPECT_FALSE(r->isFreeFall());
    EXPECT_TRUE(r->isGettingUp());
    const Vector3 hips = Body(r, HumanBone::Pelvis)->position();
    const Vector3 root = r->walkingRoot()->transform().position();
    EXPECT_NEAR(root.x, hips.x, 0.01f) << "the root moved under the hips";
    EXPECT_NEAR(root.z, hips.z, 0.01f);
    EXPECT_NEAR(root.y, 0.0f, 0.01f) << "onto the ground";
    Run(T + 1.0f);
    EXPECT_FALSE(r->isGettingUp());
    const float animated = r->AnimatedPosition(0).y;
    EXPECT_NEAR(PelvisHeight(r), animated, 0.1f * animated);
    EXPECT_GT(Body(r, HumanBone::Head)->position().y, 1.4f);
    EXPECT_EQ(r->CanGetUp(), RagdollLyingPose::None);
    EXPECT_LT(MaxBoneSpeed(r), 0.3f);
    // Both feet end up pointing where the root faces, however the body lay.
    const Vector3 facing = r->walkingRoot()->transform().rotation() * Vec3::forward;
    for (HumanBone foot : {HumanBone::Foot_L, HumanBone::Foot_R}) {
      Vector3 toes = Body(r, foot)->rotation() * Vec3::forward;
      toes.y = 0;
      const float deg = std::acos(std::clamp(glm::dot(glm::normalize(toes), facing), -1.0f, 1.0f)) * Rad2Deg;
      EXPECT_LT(deg, 25.0f) << (foot == HumanBone::Foot_L ? "left" : "right") << " foot turned away";
    }
  }
}

// With both hip pin and lift gone (legs cut) the get-up runs but the doll sinks again.
TEST_F(RagdollTest, WeakHipPinSinks) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(1.0f);
  r->SetFreeFall(true);
  Run(3.0f);
  r->hipPinSpring = 10;
  r->GetUpWithoutTurning(~0u, 1.0f, 0.8f, 4.0f);
  Run(6.0f);
  EXPECT_LT(PelvisHeight(r), 0.7f);
}

TEST_F(RagdollTest, BrokenJointFreesTheLimb) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(1.0f);
  const RagdollBone* arm = r->FindBone(int(HumanBone::UpperArm_L));
  ASSERT_NE(arm, nullptr);
  arm->joint->SetBreakForce(1.0f);
  Run(0.1f);
  EXPECT_TRUE(arm->broken);
  EXPECT_TRUE(arm->reporter->jointBroken());
  EXPECT_TRUE(r->FindBone(int(HumanBone::LowerArm_L))->detached);
  EXPECT_FALSE(r->FindBone(int(HumanBone::LowerArm_L))->broken);
  Run(2.0f);
  const float gap = glm::length(arm->body->position() - Body(r, HumanBone::Chest)->position());
  EXPECT_GT(gap, 0.5f) << "the arm fell off";
  EXPECT_LT(arm->body->position().y, 0.3f);
  EXPECT_NEAR(PelvisHeight(r), r->AnimatedPosition(0).y, 0.1f) << "the rest stands on";
  EXPECT_GT(Body(r, HumanBone::UpperArm_R)->position().y, 1.2f);
}

}  // namespace RagdollTests

namespace RagdollTests {

// The stiffest settings the doll logic uses (joint spring 50000 while getting up, full power, a
// strong hip pin) stay calm at the fixed step.
TEST_F(RagdollTest, FullStrengthStaysStable) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  r->jointSpring = 50000;
  r->musclePower = 1;
  r->hipPinSpring = 50000;
  Run(2.0f);
  EXPECT_LT(MaxBoneSpeed(r), 0.1f);
  r->SetFreeFall(true);
  Run(3.0f);
  r->GetUpWithoutTurning(~0u, 1, 1, 4);
  float fastest = 0;
  Run(5.0f, [&] { fastest = std::max(fastest, MaxBoneSpeed(r)); });
  EXPECT_LT(fastest, 6.0f);
  EXPECT_LT(MaxBoneSpeed(r), 0.1f);
  EXPECT_GT(Body(r, HumanBone::Head)->position().y, 1.4f);
}

}  // namespace RagdollTests

namespace RagdollTests {

// The walking root stands on what stays put: a loose piece hanging between the legs is not
// ground, and when the ground it stood on goes, the doll comes down to the floor below.
TEST_F(RagdollTest, TheWalkingRootStandsOnlyOnGroundThatStaysPut) {
  GameObject* platform = GameObject::Create("Platform");
  platform->SetLayer(6);
  platform->transform().SetPosition(Vector3(0, 1.75f, 0));
  platform->AddComponent<BoxCollider>()->SetSize(Vector3(3, 0.5f, 3));
  RagdollAnimator* r = SpawnDoll(Vector3(0, 2, 0));
  ASSERT_NE(r, nullptr);
  Run(1.5f);
  ASSERT_NEAR(r->walkingRoot()->position().y, 2.0f, 0.02f) << "on the platform";

  World::Destroy(platform);
  Run(2.5f);
  EXPECT_NEAR(r->walkingRoot()->position().y, 0.0f, 0.02f) << "down on the floor";
  const float standing = PelvisHeight(r);

  // A chunk floating between the knees, as debris flying past would.
  GameObject* chunk = GameObject::Create("Chunk");
  chunk->transform().SetPosition(r->walkingRoot()->position() + Vector3(0, 0.45f, 0));
  chunk->AddComponent<BoxCollider>()->SetSize(Vector3(0.04f));
  auto* body = chunk->AddComponent<RigidBody>();
  body->SetMass(0.05f);
  body->SetUseGravity(false);
  Run(1.0f);
  EXPECT_NEAR(r->walkingRoot()->position().y, 0.0f, 0.02f);
  EXPECT_NEAR(PelvisHeight(r), standing, 0.05f);
}

}  // namespace RagdollTests
