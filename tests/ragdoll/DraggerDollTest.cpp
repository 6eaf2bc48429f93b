#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/ragdoll/RagdollFixture.h"
#include "ragdoll/DraggerDoll.h"
#include "common/ItemProperty.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

using namespace Engine;
using Orvik::Action::ActionDragDoll;
using Orvik::Action::DraggerDoll;
using Orvik::Controller::RagdollController;
using Orvik::Data::Type_Change;
using Orvik::Helper::RagdollAttachBone;

namespace {

// A capsule doll under a doll controller, with its posture component, and a drag handle on
// every physical bone as the posture gives them. Time runs as in the game: frames of 1/60 s
// at a time scale of 1.5.
struct Doll {
  GameObject* root = nullptr;
  RagdollAnimator* ragdoll = nullptr;
  ActionDragDoll* posture = nullptr;
  std::vector<DraggerDoll*> bones;

  DraggerDoll* Bone(HumanBone b) const {
    for (DraggerDoll* d : bones)
      if (d->GetBone() && d->GetBone()->bone == int(b)) return d;
    return nullptr;
  }
};

class DraggerDollTest : public RagdollTests::RagdollTest {
 protected:
  void SetUp() override {
    RagdollTest::SetUp();
    Time::Reset();
    Time::timeScale = 1.5f;
    DraggerDoll::lstDragger.clear();
    floor = World::Get().activeScene().Find("Floor");
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(1.0f / 60.0f);
  }

  static Doll Spawn(const Vector3& at) {
    Doll d;
    d.root = GameObject::Create("Doll");
    d.root->transform().SetPosition(at);
    d.root->AddComponent<RagdollController>();
    GameObject* body = Templates::Instantiate("capsule_doll", d.root, at, Quaternion(1, 0, 0, 0));
    EXPECT_NE(body, nullptr);
    if (!body) return d;
    d.ragdoll = body->GetComponent<RagdollAnimator>();
    d.posture = body->GetComponent<ActionDragDoll>();
    if (!d.posture) d.posture = body->AddComponent<ActionDragDoll>();
    d.posture->ragdoll = d.ragdoll;
    d.posture->autoGetUp = false;
    Frames(3);
    EXPECT_TRUE(d.ragdoll->isReady());
    const auto& all = d.ragdoll->allBones();
    for (size_t i = 0; i < all.size(); ++i) {
      GameObject* obj = all[i].object.Get();
      if (!obj || !all[i].body) continue;
      DraggerDoll* handle = obj->GetComponent<DraggerDoll>();
      if (!handle) {
        handle = obj->AddComponent<DraggerDoll>();
        handle->ragdoll_id = d.posture->ragdoll_id;
        handle->Initialize(d.posture, static_cast<int>(i), nullptr);
      }
      d.bones.push_back(handle);
    }
    Frames(1);
    return d;
  }

  // A hit as the finger's ray gives it: straight down the camera's view onto the bone.
  static RaycastHit HitOn(DraggerDoll* bone) {
    RaycastHit hit;
    const Vector3 c = bone->GetBone()->body->worldCenterOfMass();
    EXPECT_TRUE(Physics::Raycast(c - Vector3(0, 0, 3), Vector3(0, 0, 1), &hit));
    EXPECT_EQ(hit.rigidbody, bone->GetBone()->body.Get());
    return hit;
  }

  GameObject* floor = nullptr;

  static RagdollAttachBone* AttachTo(DraggerDoll* bone) {
    GameObject* attach = GameObject::Create("Attach", bone->gameObject());
    return attach->AddComponent<RagdollAttachBone>();
  }
};

// The handle is found by id: the bone's id is the doll's id and the bone's name, and an
// attachment registered under that id is found and kept.
TEST_F(DraggerDollTest, TheBoneIdLeadsToItsAttachment) {
  Doll d = Spawn(Vector3(0));
  DraggerDoll* head = d.Bone(HumanBone::Head);
  ASSERT_NE(head, nullptr);
  head->ragdoll_id = "doll_7";
  EXPECT_EQ(head->GetIdBone(), "doll_7_Head");
  EXPECT_EQ(head->GetAttachBone(), nullptr);
  EXPECT_FALSE(head->IsAvaiable()) << "no attachment, nothing to hit";

  RagdollAttachBone* attach = AttachTo(head);
  RagdollAttachBone::dict_id["doll_7_Head"] = attach;
  EXPECT_EQ(head->GetAttachBone(), attach);
  RagdollAttachBone::dict_id.erase("doll_7_Head");
  EXPECT_EQ(head->GetAttachBone(), attach) << "cached";

  struct Case {
    bool voxels, dead, avaiable;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    attach->is_avaiable_voxel = c.voxels;
    attach->is_dead = c.dead;
    EXPECT_EQ(head->IsAvaiable(), c.avaiable) << "voxels " << c.voxels << " dead " << c.dead;
  }
  EXPECT_NE(head->gameObject()->Find("anchor_joint"), nullptr);
  EXPECT_NE(std::find(DraggerDoll::lstDragger.begin(), DraggerDoll::lstDragger.end(),
                      Ref<GameObject>(head->gameObject())),
            DraggerDoll::lstDragger.end());
}

// Grabbing a bone makes the doll limp, unless the bone is a limb that has come off: then the
// body keeps standing and only the falling animation is stopped. A hit without a body starts
// nothing.
TEST_F(DraggerDollTest, GrabbingABoneSwitchesFreeFallUnlessItsAttachmentBrokeOff) {
  struct Case {
    const char* what;
    int attach;  // 0 none, 1 intact, 2 broken off
    bool freeFall;
    bool playAnim;
  } cases[] = {{"no attachment", 0, true, true}, {"intact", 1, true, true}, {"broken off", 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Doll d = Spawn(Vector3(0));
    DraggerDoll* arm = d.Bone(HumanBone::LowerArm_R);
    ASSERT_NE(arm, nullptr);
    if (c.attach) {
      RagdollAttachBone* attach = AttachTo(arm);
      attach->is_break = c.attach == 2;
      arm->attachBoneFind = attach;
    }
    ASSERT_FALSE(d.ragdoll->isFreeFall());
    const RaycastHit hit = HitOn(arm);
    arm->OnBeginDrag(hit, Vector3(640, 360, 0));
    EXPECT_TRUE(arm->wasDragging);
    EXPECT_TRUE(d.posture->dragging);
    EXPECT_EQ(d.ragdoll->isFreeFall(), c.freeFall);
    EXPECT_EQ(d.posture->is_play_anim, c.playAnim);
    EXPECT_NEAR(glm::distance(arm->GetLocalAnchor(), hit.point), 0, 1e-4f) << "the grip point";
    EXPECT_NEAR(glm::distance(arm->GetBone()->body->transform().TransformPoint(arm->limbLocalHitPos), hit.point), 0,
                1e-4f);
  }

  SetUp();
  Doll d = Spawn(Vector3(0));
  DraggerDoll* head = d.Bone(HumanBone::Head);
  RaycastHit floorHit;
  ASSERT_TRUE(Physics::Raycast(Vector3(3, 2, 0), Vector3(0, -1, 0), &floorHit));
  ASSERT_EQ(floorHit.rigidbody, nullptr);
  head->OnBeginDrag(floorHit, Vector3(0));
  EXPECT_FALSE(head->wasDragging);
  EXPECT_FALSE(d.posture->dragging);
  EXPECT_FALSE(d.ragdoll->isFreeFall());
}

// The same through the doll's own parts: a forearm torn off the standing doll is pulled away
// on the finger anchor; the doll keeps standing, and the falling animation is not played.
TEST_F(DraggerDollTest, PullingATornOffForearmLeavesTheDollStanding) {
  Templates::Instantiate("services");
  Doll d = Spawn(Vector3(0));
  DraggerDoll* arm = d.Bone(HumanBone::LowerArm_R);
  RagdollAttachBone* attach = AttachTo(arm);
  attach->actionDragDoll = d.posture;
  attach->target = GameObject::Create("Model", attach->gameObject());
  arm->attachBoneFind = attach;  // as the posture links a template's parts
  Frames(30);
  attach->SetBreakBoneWhenDead();
  Frames(10);
  ASSERT_TRUE(attach->is_break);
  ASSERT_TRUE(arm->GetBone()->broken) << "torn off";
  ASSERT_EQ(arm->GetAttachBone(), attach);
  ASSERT_FALSE(d.ragdoll->isFreeFall());

  GameObject* anchor = GameObject::Create("FingerAnchor");
  auto* anchorBody = anchor->AddComponent<RigidBody>();
  anchorBody->SetUseGravity(false);
  const RaycastHit hit = HitOn(arm);
  anchor->transform().SetPosition(hit.point);
  arm->SetupDraggerJoint(anchor, hit.point);
  arm->OnBeginDrag(hit, Vector3(0));
  EXPECT_FALSE(d.posture->is_play_anim);
  const float pelvis = d.ragdoll->FindBone(int(HumanBone::Pelvis))->body->position().y;
  for (int i = 0; i < 60; ++i) {
    anchorBody->SetVelocity(Vector3(2, 1, 0));
    Frames(1);
  }
  EXPECT_GT(arm->GetBone()->body->position().x, 1.5f) << "the forearm went with the finger";
  EXPECT_FALSE(d.ragdoll->isFreeFall());
  EXPECT_NEAR(d.ragdoll->FindBone(int(HumanBone::Pelvis))->body->position().y, pelvis, 0.1f) << "still standing";
  arm->OnEndDrag(Vector3(0));
}

// Letting go of a bone gives every limb of the doll a short push of 1 m/s downward: next to
// an identical doll that is still held, every bone falls that much faster. The floor goes
// so that no contact hides the push.
TEST_F(DraggerDollTest, ReleasingABoneGivesEveryLimbADownwardVelocityChange) {
  Doll held = Spawn(Vector3(-3, 0, 0));
  Doll released = Spawn(Vector3(3, 0, 0));
  for (Doll* d : {&held, &released}) {
    DraggerDoll* chest = d->Bone(HumanBone::Chest);
    chest->OnBeginDrag(HitOn(chest), Vector3(0));
  }
  World::Destroy(floor);
  Frames(1);
  released.Bone(HumanBone::Chest)->OnEndDrag(Vector3(0));
  EXPECT_FALSE(released.posture->dragging);
  EXPECT_FALSE(released.Bone(HumanBone::Chest)->wasDragging);
  Frames(3);  // past the push's 0.03 s
  // The doll's muscles move its limbs against each other, but its centre of mass takes the
  // whole push.
  const auto& a = held.ragdoll->allBones();
  const auto& b = released.ragdoll->allBones();
  ASSERT_EQ(a.size(), b.size());
  float mass = 0, dv = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].object->name());
    const float d = b[i].body->velocity().y - a[i].body->velocity().y;
    EXPECT_LT(d, -0.4f);
    mass += b[i].body->mass();
    dv += b[i].body->mass() * d;
  }
  EXPECT_NEAR(dv / mass, -1.0f, 0.15f);
}

// The bone hangs on a spring joint that lives on the finger anchor, stiff from the start.
// Releasing leaves the joint there, unconnected, and the next drag of any bone of any doll
// takes the same joint.
TEST_F(DraggerDollTest, ASecondDragReusesTheJointOnTheFingerAnchor) {
  Doll one = Spawn(Vector3(-2, 0, 0));
  Doll two = Spawn(Vector3(2, 0, 0));
  GameObject* anchor = GameObject::Create("FingerAnchor");
  anchor->AddComponent<RigidBody>()->SetUseGravity(false);

  DraggerDoll* head = one.Bone(HumanBone::Head);
  const Vector3 grip = head->transform().position() + Vector3(0.05f, 0.1f, -0.1f);
  anchor->transform().SetPosition(grip);
  head->SetupDraggerJoint(anchor, grip);
  SpringJoint* joint = anchor->GetComponent<SpringJoint>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(head->springJointObj.Get(), joint);
  EXPECT_EQ(joint->connectedBody(), head->GetBone()->body.Get());
  EXPECT_NEAR(glm::distance(joint->WorldConnectedAnchor(), grip), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(joint->WorldAnchor(), anchor->transform().position()), 0, 1e-4f);
  EXPECT_EQ(joint->spring, 2000);
  EXPECT_EQ(joint->damper, 10);
  EXPECT_EQ(joint->minDistance, 0.3f);
  EXPECT_EQ(joint->maxDistance, 1.0f);
  EXPECT_EQ(joint->massScale(), 0.01f);
  EXPECT_EQ(joint->connectedMassScale(), 4.0f);
  EXPECT_FALSE(joint->enableCollision());
  EXPECT_NEAR(glm::distance(head->objAnchor->transform().position(), grip), 0, 1e-4f) << "marker at the grip";

  head->OnBeginDrag(HitOn(head), Vector3(0));
  Frames(5);
  head->OnEndDrag(Vector3(0));
  Frames(1);
  EXPECT_EQ(anchor->GetComponent<SpringJoint>(), joint) << "stays on the anchor";
  EXPECT_EQ(joint->connectedBody(), nullptr);
  EXPECT_FALSE(head->objAnchor->activeSelf());

  for (DraggerDoll* next : {one.Bone(HumanBone::UpperLeg_L), two.Bone(HumanBone::LowerArm_L)}) {
    SCOPED_TRACE(next->gameObject()->name());
    const Vector3 at = next->GetBone()->body->worldCenterOfMass();
    anchor->transform().SetPosition(at);
    next->SetupDraggerJoint(anchor, at);
    EXPECT_EQ(anchor->GetComponents<SpringJoint>().size(), 1u);
    EXPECT_EQ(next->springJointObj.Get(), joint);
    EXPECT_EQ(joint->connectedBody(), next->GetBone()->body.Get());
    EXPECT_EQ(joint->spring, 2000);
    EXPECT_NEAR(glm::distance(joint->WorldConnectedAnchor(), at), 0, 1e-4f);
    next->OnEndDrag(Vector3(0));
  }

  // A bone that once had the joint and is removed leaves it to the bone holding it now.
  DraggerDoll* arm = two.Bone(HumanBone::LowerArm_L);
  arm->SetupDraggerJoint(anchor, arm->GetBone()->body->worldCenterOfMass());
  World::Destroy(head->gameObject());
  Frames(1);
  EXPECT_EQ(joint->connectedBody(), arm->GetBone()->body.Get());
  EXPECT_EQ(joint->spring, 2000);
}

// A weight change sets that bone's mass and nothing else; the slider's other properties do
// nothing to a bone.
TEST_F(DraggerDollTest, AWeightChangeSetsThatBonesMassOnly) {
  Doll d = Spawn(Vector3(0));
  DraggerDoll* head = d.Bone(HumanBone::Head);
  auto* property = head->GetItemProperty();
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(head->gameObject()->GetComponent<Orvik::Data::ItemProperty>(), property);
  const float headMass = head->GetBone()->body->mass();
  EXPECT_FLOAT_EQ(property->weight_value, headMass);
  EXPECT_FLOAT_EQ(property->weight_percent_default, headMass / 100);
  std::vector<float> before;
  for (const auto& b : d.ragdoll->allBones()) before.push_back(b.body->mass());

  for (Type_Change t : {Type_Change::Size, Type_Change::Bullet_size, Type_Change::Bullet_speed}) {
    property->onValueChange(t, 9, 150);
    EXPECT_FLOAT_EQ(head->GetBone()->body->mass(), headMass);
    EXPECT_FLOAT_EQ(head->transform().localScale().x, 1.0f);
  }
  property->onValueChange(Type_Change::Weight, 1.5f * headMass, 150);
  EXPECT_FLOAT_EQ(property->weight_value, 1.5f * headMass);
  const auto& all = d.ragdoll->allBones();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].object->name());
    EXPECT_FLOAT_EQ(all[i].body->mass(), all[i].object == head->gameObject() ? 1.5f * headMass : before[i]);
  }
}

// The gravity gun holds a bone by its grip point at the holder.
TEST_F(DraggerDollTest, TheGravityGunPullsTheGripToTheHolder) {
  Doll d = Spawn(Vector3(0));
  DraggerDoll* chest = d.Bone(HumanBone::Chest);
  chest->OnBeginDrag(HitOn(chest), Vector3(0));
  const Vector3 holder(1, 2.2f, 0.5f);
  for (int i = 0; i < 90; ++i) {
    chest->OnDraggingGravityGun(holder);
    Frames(1);
  }
  EXPECT_EQ(chest->draggingMousePos, holder);
  const Vector3 grip = chest->GetBone()->body->transform().TransformPoint(chest->limbLocalHitPos);
  std::printf("gravity gun: grip %.2f m from the holder\n", glm::distance(grip, holder));
  // The doll's weight hangs on the one bone the hold steers: it sags a little below.
  EXPECT_LT(glm::distance(grip, holder), 0.8f);
  EXPECT_LT(std::abs(grip.x - holder.x), 0.3f);
  float lowest = 1e9f;
  for (const auto& b : d.ragdoll->allBones()) lowest = std::min(lowest, b.body->worldCenterOfMass().y);
  EXPECT_GT(lowest, 0.1f) << "the doll hangs from it";
}

// Clearing the sandbox destroys every bone object, of living dolls too; the registry keeps
// its entries and skips the destroyed ones next time.
TEST_F(DraggerDollTest, CleanAllDestroysEveryBoneObjectAndSkipsDestroyedOnes) {
  Doll one = Spawn(Vector3(-2, 0, 0));
  Doll two = Spawn(Vector3(2, 0, 0));
  const Ref<GameObject> rootOne(one.root), rootTwo(two.root);
  const size_t registered = DraggerDoll::lstDragger.size();
  EXPECT_EQ(registered, one.bones.size() + two.bones.size());
  World::Destroy(one.Bone(HumanBone::Head)->gameObject());
  Frames(1);
  DraggerDoll::CleanAll();
  Frames(1);
  EXPECT_EQ(DraggerDoll::lstDragger.size(), registered);
  for (const auto& o : DraggerDoll::lstDragger) EXPECT_FALSE(o) << "destroyed";
  EXPECT_TRUE(rootOne && rootTwo) << "the dolls themselves are left to the game controller";
  DraggerDoll::CleanAll();
  Frames(30);
}

}  // namespace
