/*
 * Tests an item that a finger or a doll can pick up, driving it in a small simulated world and
 * checking its physics state after each call. The fixture resets the world, the physics settings
 * and the clock, and builds items with a box body; time moves on when a test steps it in 0.02 s
 * frames. Most checks follow one order: create an item, start a drag, a hold or an aim, step some
 * frames, end it, and check what was put back. The world and the item registry are shared static
 * state, so tests that loop over cases destroy their item and step a frame before the next one.
 * The last test stands apart from the fixture and checks the default values of item properties.
 */
#include <gtest/gtest.h>

#include "audio/GameAudio.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "items/DraggerItem.h"
#include "common/ItemProperty.h"

using namespace Engine;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;

namespace {

class DraggerItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // World, physics settings and clock are global, so whatever an earlier test left there would
    // otherwise carry over into this one.
    World::Get().Reset();
    Physics::ResetSettings();
    Time::Reset();
    Time::timeScale = 1;
  }
  void TearDown() override { World::Get().Reset(); }

  // Steps are fixed at 0.02 s, so a frame count converts directly to simulated time: 50 frames
  // make one second.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(0.02f);
  }
  // An item with a box body; with `gravity` off it floats where it is put.
  static DraggerItem* Item(const std::string& name, const Vector3& pos, ItemType type = ItemType::None,
                           bool gravity = true) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
    o->AddComponent<RigidBody>()->SetUseGravity(gravity);
    auto* item = o->AddComponent<DraggerItem>();
    // The type is assigned after AddComponent returns, so it is not yet in place while the
    // component is being added.
    item->itemType = type;
    return item;
  }
};

// The finger anchor chases a point: power above 1 shortens the time to close the gap and
// takes the whole step, power below 1 blends the old velocity in.
TEST_F(DraggerItemTest, DragRigidbodyToClosesTheGapInTheTimeThePowerSets) {
  // With a gap of 1 m the expected speed is simply one over the closing time: 1 / 0.216 is about
  // 4.63 m/s and 1 / 0.02 is 50 m/s. In the third case, x is half of 1 m/s and y is half of the
  // old 2 m/s.
  struct Case {
    float power;
    Vector3 start;
    Vector3 expected;
  } cases[] = {
      {1.8f, Vector3(0), Vector3(1 / 0.216f, 0, 0)},  // the finger anchor's default: 0.216 s
      {2.5f, Vector3(0), Vector3(1 / 0.02f, 0, 0)},   // never faster than one base step
      {0.5f, Vector3(0, 2, 0), Vector3(0.5f * 1.0f, 1.0f, 0)},  // t capped at 1 s; half blended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    DraggerItem* item = Item("Anchor", Vector3(0), ItemType::None, false);
    RigidBody* body = item->GetRigidbody();
    Frames(1);
    body->SetVelocity(c.start);
    // The target is measured from the body's current position, so the gap is exactly 1 m whatever
    // the frame before did.
    item->DragRigidbodyTo(body->position() + Vector3(1, 0, 0), body, c.power);
    EXPECT_NEAR(item->velocityDrag.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(item->velocityDrag.y, c.expected.y, 1e-3f);
    World::Destroy(item->gameObject());
    Frames(1);
  }
}

// A pick-up turns the yaw to an odd multiple of 90 and the roll to 0; explosives keep theirs.
TEST_F(DraggerItemTest, HeadingResetTurnsToAnOddMultipleOfNinety) {
  // The result is not always the nearest odd multiple: 135 goes on to 270 although 90 is closer,
  // and 315 goes to 90 rather than 270.
  struct Case {
    float yaw;
    ItemType type;
    float expectedYaw;
  } cases[] = {{0, ItemType::None, 90},      {45, ItemType::None, 90},       {90, ItemType::None, 90},
               {135, ItemType::None, 270},   {180, ItemType::Stabbing, 270}, {315, ItemType::None, 90},
               {180, ItemType::Explosive, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw);
    DraggerItem* item = Item("Turned", Vector3(0, 1, 0), c.type, false);
    item->transform().SetEulerAngles(Vector3(0, c.yaw, 20));
    bool done = false;
    item->ResetRotateCreate(0.2f, [&done] { done = true; });
    // Twenty frames are 0.4 s, twice the length of the turn, so it has ended before the angles are
    // read.
    Frames(20);
    const Vector3 e = item->transform().eulerAngles();
    // DeltaAngle compares around the circle, so an angle reported as 359.9 still matches 0.
    EXPECT_NEAR(DeltaAngle(e.y, c.expectedYaw), 0, 0.5f);
    EXPECT_NEAR(DeltaAngle(e.z, c.type == ItemType::Explosive ? 20.0f : 0.0f), 0, 0.5f);
    // An explosive's turn is skipped altogether, and its completion callback does not run either;
    // a caller cannot count on it for that type.
    EXPECT_EQ(done, c.type != ItemType::Explosive);
    World::Destroy(item->gameObject());
    Frames(1);
  }
}

// The drag joint starts slack (a spring-less joint pulls nothing) and stiffens frame by frame;
// a body without gravity is pulled all the way onto the anchor.
TEST_F(DraggerItemTest, DragJointStartsSlackAndStiffens) {
  DraggerItem* anchor = Item("Anchor", Vector3(0, 2, 0), ItemType::None, false);
  for (bool gravity : {true, false}) {
    SCOPED_TRACE(gravity);
    DraggerItem* item = Item("Held", Vector3(0, 1, 0), ItemType::None, gravity);
    item->SetupDraggerJoint(anchor->GetRigidbody(), Vector3(0, 1.25f, 0));
    SpringJoint* joint = item->springJointObj.Get();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->spring, 0);
    EXPECT_FALSE(joint->limitWithoutSpring);
    EXPECT_EQ(joint->maxDistance, 0.5f);
    EXPECT_EQ(joint->connectedBody(), anchor->GetRigidbody());
    // The item sits at y = 1 and was gripped at y = 1.25. The getter is expected to give 1.25, not
    // the offset 0.25, so despite its name it returns a world position.
    EXPECT_NEAR(glm::distance(item->GetLocalAnchor(), Vector3(0, 1.25f, 0)), 0, 1e-4f);
    // What stays free is movement in the XY plane and rotation about X.
    EXPECT_EQ(item->GetRigidbody()->constraints(), RigidbodyConstraints::FreezePositionZ |
                                                        RigidbodyConstraints::FreezeRotationY |
                                                        RigidbodyConstraints::FreezeRotationZ);
    float lastSpring = 0;
    for (int i = 0; i < 90; ++i) {
      Frames(1);
      item->OnDraggerItem(Vector3(0, 2, 0));
      // The comparison is strict through all 90 frames (1.8 s), so the spring must still be
      // creeping towards 2000 at the end; a ramp that reached its limit early and stayed there
      // would fail.
      EXPECT_GT(joint->spring, lastSpring);
      lastSpring = joint->spring;
    }
    EXPECT_NEAR(joint->spring, 2000, 50);
    EXPECT_NEAR(joint->damper, 200, 5);
    // With gravity the slack stays at its initial 0.5 m; without it the slack shrinks to nothing,
    // which is what brings the body right onto the anchor.
    EXPECT_NEAR(joint->maxDistance, gravity ? 0.5f : 0.0f, 0.02f);

    item->OnEndDrag(Vector3(0));
    // The joint is looked up after one more frame, which gives its removal time to take effect.
    Frames(1);
    EXPECT_EQ(item->gameObject()->GetComponent<SpringJoint>(), nullptr);
    EXPECT_EQ(item->GetRigidbody()->constraints(), RigidbodyConstraints::None);
    // True is expected in both passes, although the second body was created without gravity:
    // release does not bring back the setting the body had before the drag.
    EXPECT_EQ(item->GetRigidbody()->useGravity(), true) << "use_gravity restored";
    World::Destroy(item->gameObject());
    Frames(1);
  }
}

// A blade cuts only while dragged or held: its touch collider goes off and its cutting
// colliders on, and back on release.
TEST_F(DraggerItemTest, DraggingABladeSwapsItsTouchAndCuttingColliders) {
  DraggerItem* anchor = Item("Anchor", Vector3(0, 2, 0), ItemType::None, false);
  DraggerItem* blade = Item("Blade", Vector3(0, 1, 0), ItemType::Stabbing, false);
  GameObject* group = GameObject::Create("Cutting", blade->gameObject());
  auto* edge = group->AddComponent<BoxCollider>();
  blade->colliderTouch = blade->gameObject()->GetComponent<Collider>();
  blade->stabbingGroup = group;
  blade->lstGroupColliderActive.push_back(edge);
  // The group and its edge both start off, so the checks after the drag begins can pass only if
  // the drag switched on each of them.
  group->SetActive(false);
  edge->SetEnabled(false);

  blade->SetupDraggerJoint(anchor->GetRigidbody(), Vector3(0, 1, 0));
  EXPECT_FALSE(blade->colliderTouch->enabled());
  EXPECT_TRUE(group->activeSelf());
  EXPECT_TRUE(edge->enabled());
  blade->OnEndDrag(Vector3(0));
  EXPECT_TRUE(blade->colliderTouch->enabled());
  EXPECT_FALSE(group->activeSelf());
  EXPECT_FALSE(edge->enabled());
}

// Held by a doll: kinematic without gravity, blocking colliders off, not takeable, not
// claimable; dropped, it is a falling body again.
TEST_F(DraggerItemTest, AnItemADollHoldsIsNeitherTakenNorClaimed) {
  DraggerItem* gun = Item("Gun", Vector3(0, 0, 0), ItemType::Firearm);
  DraggerItem* knife = Item("Knife", Vector3(3, 0, 0), ItemType::Stabbing);
  Item("Crate", Vector3(0.5f, 0, 0), ItemType::None);
  auto* block = gun->gameObject()->GetComponent<Collider>();
  gun->lstColliderBlock.push_back(block);
  gun->lstColliderBlock.push_back(nullptr);  // a missing entry is skipped

  // The crate lies exactly at the query point, the gun 0.5 m away and the knife 2.5 m away. The
  // gun wins because the crate does not count; once the gun is held, the knife is next.
  EXPECT_EQ(DraggerItem::GetNearestClaim(Vector3(0.5f, 0, 0), 999), gun);
  gun->SetStatusEquipment(true);
  EXPECT_FALSE(gun->Interacable());
  EXPECT_TRUE(gun->GetRigidbody()->isKinematic());
  EXPECT_FALSE(gun->GetRigidbody()->useGravity());
  EXPECT_FALSE(block->enabled());
  EXPECT_EQ(DraggerItem::GetNearestClaim(Vector3(0.5f, 0, 0), 999), knife) << "crates are never claimed";
  gun->SetStatusEquipment(false);
  EXPECT_TRUE(gun->Interacable());
  EXPECT_TRUE(block->enabled());
  EXPECT_FALSE(gun->GetRigidbody()->isKinematic());
  EXPECT_TRUE(gun->GetRigidbody()->useGravity());
  // Ten frames are 0.2 s, in which a free fall at 9.81 m/s² covers about 0.2 m, twice what the
  // check asks for.
  Frames(10);
  EXPECT_LT(gun->transform().position().y, -0.1f) << "a dropped item falls";
}

// A and B are both 1 m from the origin and C is 3 m away. No frame runs before the queries, so
// gravity has not yet moved them.
TEST_F(DraggerItemTest, GetNearestTakesTheClosestWithinRangeAndKeepsTheEarlierOnATie) {
  DraggerItem* a = Item("A", Vector3(-1, 0, 0));
  Item("B", Vector3(1, 0, 0));
  DraggerItem* c = Item("C", Vector3(0, 3, 0));
  EXPECT_EQ(DraggerItem::GetNearest(Vector3(0), 1.0f), a) << "exactly at the range counts; the tie keeps A";
  EXPECT_EQ(DraggerItem::GetNearest(Vector3(0), 0.99f), nullptr);
  EXPECT_EQ(DraggerItem::GetNearest(Vector3(0, 2.5f, 0), 999), c);
  World::Destroy(a->gameObject());
  // Destruction is followed by a frame before the registry is counted; B and C remain.
  Frames(1);
  EXPECT_EQ(DraggerItem::draggerItems.size(), 2u) << "a destroyed item leaves the registry";
}

// Aiming looks at the point with no roll; a forced look turns at once.
TEST_F(DraggerItemTest, AimingLooksAtThePointWithoutRoll) {
  DraggerItem* gun = Item("Gun", Vector3(0, 1, 0), ItemType::Firearm, false);
  gun->transform().SetEulerAngles(Vector3(0, 0, 30));
  // The target lies along +X at the gun's own height, which is yaw 90; the result is read without
  // stepping a frame. The later target along -Z is yaw 180 and is given five frames to be reached.
  gun->ForceLookUp(Vector3(5, 1, 0));
  EXPECT_NEAR(DeltaAngle(gun->transform().eulerAngles().y, 90), 0, 0.5f);
  EXPECT_NEAR(DeltaAngle(gun->transform().eulerAngles().z, 0), 0, 0.5f);
  gun->OnStartLookUp(Vector3(0, 1, -5));
  Frames(5);
  EXPECT_NEAR(DeltaAngle(gun->transform().eulerAngles().y, 180), 0, 1.0f);
  gun->OnStopLookUp();
  // If aiming were still running, the next two frames would pull this yaw back towards 180.
  gun->transform().SetEulerAngles(Vector3(0, 10, 0));
  Frames(2);
  EXPECT_NEAR(gun->transform().eulerAngles().y, 10, 0.01f) << "no aiming after it stops";
}

// The swing sound needs a drag faster than 8 m/s.
TEST_F(DraggerItemTest, SwingSoundNeedsASpeedAboveEight) {
  auto* audio = GameObject::Create("GameAudio")->AddComponent<Orvik::GameAudio>();
  Frames(1);
  DraggerItem* bat = Item("Bat", Vector3(0, 1, 0));
  bat->clipSlash = AudioClip::Load("sounds/Destruction1.wav");
  ASSERT_TRUE(bat->clipSlash);
  // The drag speed is written directly, so the two calls differ only in lying just below and just
  // above the threshold. The channel key is the item's name followed by _slash.
  bat->velocityDrag = Vector3(0, 7.9f, 0);
  bat->PlaySoundSlash(true);
  EXPECT_EQ(audio->channels_sfx.count("Bat_slash"), 0u);
  bat->velocityDrag = Vector3(0, 8.5f, 0);
  bat->PlaySoundSlash(true);
  EXPECT_EQ(audio->channels_sfx.count("Bat_slash"), 1u);
}

// This test has no fixture, so it resets the world itself at both ends.
TEST(ItemPropertyTest, DefaultsKeepTheValueAndOnePercentOfIt) {
  World::Get().Reset();
  auto* p = GameObject::Create("Gun")->AddComponent<Orvik::Data::ItemProperty>();
  EXPECT_EQ(p->weight_value, 1);
  EXPECT_EQ(p->bullet_size_percent_default, 1);
  p->SetWeightDefault(4);
  p->SetBulletSpeedDefault(250);
  EXPECT_EQ(p->weight_value, 4);
  // Each setter stores the value and a hundredth of it: 4 gives 0.04 and 250 gives 2.5.
  EXPECT_FLOAT_EQ(p->weight_percent_default, 0.04f);
  EXPECT_FLOAT_EQ(p->bullet_speed_percent_default, 2.5f);
  World::Get().Reset();
}

}  // namespace
