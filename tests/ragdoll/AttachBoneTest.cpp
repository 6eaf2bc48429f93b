// Body parts: hits that tear them off, bleeding, falling off, and models that lose every piece.
#include "DollFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "destruction/VoxelObject.h"

namespace DollTests {

using AttachBoneTest = DollTest;

TEST_F(AttachBoneTest, TheWeakerAPartTheEasierAHitTearsItOff) {
  struct Case {
    float hp, hit, deactive;
    bool dollDead;
    float threshold;
  };
  const Case cases[] = {
      {100, 50, 20, false, 500},  // left at half HP: torn off by more than half the power
      {100, 10, 20, false, 900},
      {100, 80, 20, false, 0},    // at the weak limit any damaging hit tears it off
      {25, 5, 20, false, 0},
      {100, 10, 20, true, 0},     // so does any hit on a dead doll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hp " << c.hp << " hit " << c.hit << " dead " << c.dollDead);
    Doll d = Spawn([&](RagdollAttachBone& a) {
      a.hp_path = c.hp;
      a.min_deactive_decrease_hp = c.deactive;
    });
    Settle(d);
    RagdollAttachBone* arm = d.Attach(HumanBone::LowerArm_R);
    arm->origin_hp = 100;
    d.controller->is_dead = c.dollDead;
    EXPECT_FLOAT_EQ(arm->RecalculateDismember(d.controller, c.hit, Vector3(0), Vector3(0, 0, 1)), c.threshold);
    EXPECT_FLOAT_EQ(arm->hp_path, c.hp - c.hit);
    EXPECT_EQ(arm->lastNormalize, Vector3(0, 0, 1));
    World::Get().Reset();
  }
}

TEST_F(AttachBoneTest, ABleedingPartDripsFastThenSlowThenFallsOffOnce) {
  Doll d = Spawn([](RagdollAttachBone& a) {
    a.min_active_decrease_hp = 60;
    a.min_deactive_decrease_hp = 40;
    a.hp_drain_effect = 5;
    a.delay_time_drain_hp = 0.1f;
  });
  Settle(d);
  RagdollAttachBone* leg = d.Attach(HumanBone::LowerLeg_L);
  leg->break_Type = Break_Path::Knee_L;
  leg->RecalculateDismember(d.controller, 45, Vector3(0), Vector3(1, 0, 0));  // 55: bleeding

  EXPECT_TRUE(RunUntil(5.0f, [&] {
    if (leg->hp_path > 40) {
      EXPECT_EQ(leg->effectDrippingLow.Get(), nullptr);
    }
    return leg->hp_path <= 40;
  }));
  ASSERT_NE(leg->effectDrippingFast.Get(), nullptr) << "fast drip while above the weak limit";
  ASSERT_NE(leg->effectDrippingLow.Get(), nullptr) << "low drip once weak";
  EXPECT_FALSE(leg->effectDrippingFast->activeSelf());

  int lossesAtFallOff = -1;
  RunUntil(5.0f, [&] {
    if (lossesAtFallOff < 0 && leg->is_break) lossesAtFallOff = int(d.controller->break_paths.size());
    return leg->is_break;
  });
  Run(0.5f);
  ASSERT_TRUE(leg->is_break) << "below half the weak limit it falls off";
  EXPECT_EQ(lossesAtFallOff, 1);
  EXPECT_TRUE(d.ragdoll->FindBone(int(HumanBone::LowerLeg_L))->broken);
  EXPECT_FLOAT_EQ(d.controller->hp_total, 80) << "falling off is reported once";
}

TEST_F(AttachBoneTest, LosingTheHeadKills) {
  Doll d = Spawn();
  Settle(d);
  RagdollAttachBone* head = d.Attach(HumanBone::Head);
  head->min_deactive_decrease_hp = 20;
  head->hp_path = 5;
  Run(0.1f);
  EXPECT_TRUE(head->is_break);
  EXPECT_TRUE(d.controller->is_dead);
  EXPECT_TRUE(d.posture->IsFalling());
}

TEST_F(AttachBoneTest, APartWithNoPiecesLeftHidesLetsItsChildrenGoAndKillsWithinFourTicks) {
  GameObject* model = nullptr;
  Doll d = Spawn([&](RagdollAttachBone& a) {
    a.delay_time_drain_hp = 0.2f;
    if (a.gameObject()->parent()->name() != "UpperArm_R") return;
    // A model whose pieces have all been released.
    model = GameObject::Create("Model", a.gameObject());
    model->AddComponent<VoxelDestruction::VoxelObject>();
    a.target = model;
  });
  Settle(d);
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->activeSelf());
  for (auto* c : d.Bone(HumanBone::UpperArm_R)->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(d.ragdoll->FindBone(int(HumanBone::LowerArm_R))->broken) << "the forearm falls away";

  // Every tick reports the loss again: 100 body HP, 20 a tick, dead at 30.
  Run(4 * 0.7f);
  EXPECT_TRUE(d.controller->is_dead);
  EXPECT_FALSE(d.Attach(HumanBone::UpperArm_R)->IsAvaiableVoxel());
}

// A hidden part loses every collider its body carries, the hand on a forearm too, while a
// limb that falls away from it keeps its own.
TEST_F(AttachBoneTest, AHiddenPartStopsCollidingThroughEveryColliderOfItsBody) {
  struct Case {
    HumanBone hidden;
    bool handCollides;
  } cases[] = {{HumanBone::LowerArm_R, false}, {HumanBone::UpperArm_R, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.hidden));
    Doll d = Spawn();
    Settle(d);
    GameObject* hand = d.Bone(HumanBone::LowerArm_R)->Find("Hand_R");
    ASSERT_NE(hand, nullptr);
    d.Attach(c.hidden)->SetNoneInteractableBone();
    for (auto* col : d.Bone(c.hidden)->GetComponents<Collider>()) EXPECT_FALSE(col->enabled());
    EXPECT_EQ(hand->GetComponent<Collider>()->enabled(), c.handCollides);
    for (auto* col : d.Bone(HumanBone::Chest)->GetComponents<Collider>()) EXPECT_TRUE(col->enabled());
    World::Get().Reset();
  }
}

TEST_F(AttachBoneTest, AnAttachmentWithoutADollIdIsLoggedAndFindsNoBone) {
  std::vector<std::string> errors;
  const int sink = Log::AddSink([&](const LogEntry& e) {
    if (e.level == LogLevel::Error) errors.push_back(e.text);
  });
  GameObject* bone = GameObject::Create("Head");
  auto* attach = GameObject::Create("Attach", bone)->AddComponent<RagdollAttachBone>();
  attach->GenerateTargetUID();
  Log::RemoveSink(sink);
  EXPECT_EQ(errors, std::vector<std::string>{"error attach with empty id"});
  EXPECT_TRUE(attach->unique_id_target.empty());
}

// The posture component does not adopt a listed attachment that names no posture component.
TEST_F(AttachBoneTest, AListedAttachmentWithoutItsPostureIsLoggedAndLeftWithoutId) {
  LogCapture log;
  Doll d = Spawn([](RagdollAttachBone& a) {
    if (a.gameObject()->parent()->name() == "Head") a.actionDragDoll = nullptr;
  });
  Run(0.1f);
  RagdollAttachBone* head = d.Attach(HumanBone::Head);
  EXPECT_EQ(log.Count("error attach with empty id"), 1);
  EXPECT_TRUE(head->unique_id_target.empty());
  EXPECT_EQ(head->actionDragDoll.Get(), nullptr);
  EXPECT_FALSE(d.Attach(HumanBone::Chest)->unique_id_target.empty()) << "the others get their ids";
}

}  // namespace DollTests
