#include "ActingFixture.h"

#include "common/InputChannelSO.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "ragdoll/RagdollAttackTrigger.h"

namespace {

using namespace ActingTests;
using Orvik::Action::StatusEquipment;
using Orvik::Ragdoll::Equip_Status;

using MoveTest = ActingTest;

// Until the doll has stood on the floor nothing stops it and it never shows its walk; the
// first touch of the floor stops it.
TEST_F(MoveTest, AFreshDollIgnoresStopUntilItLands) {
  GameDoll d = SpawnGame(Vector3(0, 1.5f, 0));
  d.move->localVelocity = Vector3(1, 0, 0);
  d.move->StopMove();
  EXPECT_EQ(d.move->localVelocity, Vector3(1, 0, 0));
  EXPECT_FALSE(d.move->IsSetAnimWalk());
  Run(1.5f);
  ASSERT_FALSE(d.move->isFirstFloor) << "landed";
  EXPECT_EQ(d.move->localVelocity, Vector3(0));
  d.move->localVelocity = Vector3(1, 0, 0);
  EXPECT_TRUE(d.move->IsSetAnimWalk());
  d.move->StopMove();
  EXPECT_TRUE(d.move->IsStopped());
}

// The stick's value becomes the walking velocity on the floor plane: part deflections walk
// slower, anything of length 1 or more walks at full speed; the body faces where it goes and
// keeps that heading when the stick is let go.
TEST_F(MoveTest, JoystickValuesBecomeVelocityAndHeading) {
  GameDoll d = SpawnGame(Vector3(0));
  auto channel = Orvik::Joystick::InputChannelSO::Find("MoveTest");
  d.move->SetControlRagdoll(channel);
  const float s = d.move->moveSpeed;
  struct Case {
    Vector2 stick;
    Vector3 velocity;
  } cases[] = {
      {{0.5f, 0}, {0.5f * s, 0, 0}},
      {{1, 0}, {s, 0, 0}},
      {{0, -3}, {0, 0, -s}},
      {{0.6f, 0.8f}, {0.6f * s, 0, 0.8f * s}},
  };
  for (const Case& c : cases) {
    channel->OnJoystickUpdated(c.stick);
    EXPECT_NEAR(glm::distance(d.move->localVelocity, c.velocity), 0, 1e-4f) << c.stick.x << "," << c.stick.y;
    const Vector3 forward = d.move->rig->transform().forward();
    EXPECT_GT(glm::dot(forward, glm::normalize(c.velocity)), 0.999f);
  }
  const Quaternion heading = d.move->rig->transform().rotation();
  channel->OnJoystickUpdated(Vector2(0));
  EXPECT_TRUE(d.move->IsStopped());
  EXPECT_LT(Angle(heading, d.move->rig->transform().rotation()), 0.01f);
  channel->OnDeactiveJoystick();
  channel->OnJoystickUpdated(Vector2(1, 0));
  EXPECT_TRUE(d.move->IsStopped()) << "a hidden stick no longer drives the doll";
}

// Walking toward a point above the doll gives the command an upward part; the body only turns
// about the vertical.
TEST_F(MoveTest, MoveTowardsKeepsAllThreeAxes) {
  GameDoll d = SpawnGame(Vector3(0));
  d.move->MoveTowardsTarget(d.position() + Vector3(3, 4, 0));
  EXPECT_NEAR(d.move->localVelocity.x, 0.6f * d.move->moveSpeed, 1e-4f);
  EXPECT_NEAR(d.move->localVelocity.y, 0.8f * d.move->moveSpeed, 1e-4f);
  const Vector3 up = d.move->rig->transform().up();
  EXPECT_GT(up.y, 0.9999f);
  d.move->MoveTowardsTarget(nullptr);
  EXPECT_NEAR(d.move->localVelocity.y, 0.8f * d.move->moveSpeed, 1e-4f) << "a missing node changes nothing";
}

using EquipTest = ActingTest;

// A claiming doll takes the first free item that enters its grab zone and carries it with its
// grip in the hand; a second item is ignored; dropping frees the item.
TEST_F(EquipTest, ClaimTakesOneItemIntoTheHandAndDropFreesIt) {
  GameDoll d = SpawnGame(Vector3(0));
  Run(1.0f);
  d.equipment->SetCanClaim();
  ASSERT_TRUE(d.equipment->colliderTrigger->enabled());
  const Vector3 front = d.position() + d.move->rig->transform().forward() * 0.3f;
  DraggerItem* knife = SpawnItem(front + Vector3(0, 0.1f, 0), ItemType::Stabbing);
  Run(0.3f);
  ASSERT_EQ(d.equipment->equip_Status, Equip_Status::Equiped);
  EXPECT_EQ(d.equipment->GetItemEquip(), knife);
  EXPECT_EQ(knife->GetStatus(), StatusEquipment::Equiped);
  EXPECT_FALSE(d.equipment->colliderTrigger->enabled()) << "the zone closes once it holds something";

  DraggerItem* other = SpawnItem(front + Vector3(0.1f, 0.1f, 0), ItemType::Firearm);
  Run(1.0f);
  EXPECT_EQ(d.equipment->GetItemEquip(), knife);
  EXPECT_TRUE(other->Interacable());
  const Vector3 hand = d.equipment->transEquipAttach->transform().position();
  EXPECT_LT(glm::distance(knife->posHandleEquip->transform().position(), hand), 0.02f) << "the grip is in the hand";

  d.equipment->Unequipment();
  EXPECT_FALSE(d.equipment->HasWeapon());
  EXPECT_TRUE(knife->Interacable());
  EXPECT_EQ(d.equipment->equip_Status, Equip_Status::None);
}

// What may not be taken: anything while not looking, an item someone holds, an object that
// is not an item.
TEST_F(EquipTest, OnlyFreeItemsAreTakenAndOnlyWhileLooking) {
  struct Case {
    const char* what;
    bool claim;
    bool held;
    const char* tag;
  } cases[] = {
      {"not looking", false, false, "item"},
      {"held by someone", true, true, "item"},
      {"not an item", true, false, "metal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDoll d = SpawnGame(Vector3(0));
    Run(1.0f);
    if (c.claim) d.equipment->SetFindEquip();
    DraggerItem* item = SpawnItem(d.position() + Vector3(0, 0.3f, 0), ItemType::Stabbing);
    item->gameObject()->SetTag(c.tag);
    if (c.held) item->SetStatusEquipment(true);
    Run(0.3f);
    EXPECT_FALSE(d.equipment->HasWeapon());
    World::Destroy(d.root);
    World::Destroy(item->gameObject());
    Run(0.1f);
  }
}

// The strike window: a fist on the striker's own body leaves it open; on another doll's limb
// it closes after the one hit.
TEST_F(ActingTest, AStrikeLandsOnAnotherDollOnlyAndClosesTheWindow) {
  GameDoll a = SpawnGame(Vector3(0));
  GameDoll b = SpawnGame(Vector3(3, 0, 0));
  Run(1.0f);
  auto* fist = a.root->GetComponentInChildren<Orvik::Ragdoll::RagdollAttackTrigger>();
  ASSERT_NE(fist, nullptr);
  auto limbCollider = [](GameDoll& d) {
    return d.controller->GetActionDragDoll()->GetRootBone()->GetComponent<Collider>();
  };
  a.controller->is_hand_atk = true;
  EXPECT_FALSE(fist->Strike(*limbCollider(a)));
  EXPECT_TRUE(a.controller->is_hand_atk);
  EXPECT_TRUE(fist->Strike(*limbCollider(b)));
  EXPECT_FALSE(a.controller->is_hand_atk);
  EXPECT_FALSE(fist->Strike(*limbCollider(b))) << "the window is closed";
}

}  // namespace
