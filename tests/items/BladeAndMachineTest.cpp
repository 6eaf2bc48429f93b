// Blades that spin on the finger, machines that switch on and off around a doll, and the trap
// volumes they re-arm.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/AnimatorController.h"
#include "items/DraggerItem.h"
#include "items/MachineAction.h"
#include "items/StabbingAction.h"
#include "items/TriggerTrapAction.h"
#include "items/TriggerWallFanAction.h"

using namespace Engine;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;
using Orvik::Action::MachineAction;
using Orvik::Action::StabbingAction;
using Orvik::Helper::TriggerTrapAction;
using Orvik::Helper::TriggerWallFanAction;

namespace {

constexpr int kBoneLayer = 8;  // the layer doll bones lie on

class BladeAndMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Physics::ResetSettings();
    Time::Reset();
    Time::timeScale = 1;
  }
  void TearDown() override { World::Get().Reset(); }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(0.02f);
  }
  static void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

  // A floating blade: a thin box with a body, its drag handle and its blade marker.
  static StabbingAction* Blade(bool autoRotate) {
    GameObject* o = GameObject::Create("Blade");
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f, 0.6f, 0.02f));
    o->AddComponent<RigidBody>()->SetUseGravity(false);
    o->AddComponent<DraggerItem>()->itemType = ItemType::Stabbing;
    auto* blade = o->AddComponent<StabbingAction>();
    blade->auto_rotate = autoRotate;
    return blade;
  }

  // A floating body on the bone layer, put into and out of volumes by hand.
  static RigidBody* Bone(const Vector3& at) {
    GameObject* o = GameObject::Create("Bone");
    o->SetLayer(kBoneLayer);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
    auto* body = o->AddComponent<RigidBody>();
    body->SetUseGravity(false);
    return body;
  }

  struct Machine {
    MachineAction* action = nullptr;
    BoxCollider* whenOn = nullptr;
    BoxCollider* whenOff = nullptr;
    TriggerTrapAction* trap = nullptr;
  };
  // A still machine at the origin: a trigger volume, an animator with the two states below it,
  // a collider for each state and one trap volume.
  static Machine MakeMachine(bool autoDeactive, bool withAnimator = true) {
    Machine m;
    GameObject* root = GameObject::Create("Machine");
    root->AddComponent<RigidBody>()->SetKinematic(true);
    auto* volume = root->AddComponent<BoxCollider>();
    volume->SetSize(Vector3(1));
    volume->SetTrigger(true);
    if (withAnimator) {
      auto states = std::make_shared<AnimatorController>();
      states->states.resize(2);
      states->states[0].name = "deactive";
      states->states[1].name = "active";
      GameObject* mech = GameObject::Create("Mechanism", root);
      mech->AddComponent<Animator>()->SetController(states);
    }
    auto part = [&](const char* name, const Vector3& at) {
      GameObject* o = GameObject::Create(name, root);
      o->transform().SetLocalPosition(at);
      auto* c = o->AddComponent<BoxCollider>();
      c->SetSize(Vector3(0.2f));
      return c;
    };
    m.whenOn = part("Blade", Vector3(0, 2, 0));
    m.whenOff = part("Guard", Vector3(0, 3, 0));
    GameObject* trap = GameObject::Create("Trap", root);
    trap->transform().SetLocalPosition(Vector3(5, 0, 0));
    m.trap = trap->AddComponent<TriggerTrapAction>();
    m.action = root->AddComponent<MachineAction>();
    m.action->autoDeactive = autoDeactive;
    m.action->colliderActive = m.whenOn;
    m.action->colliderDeactive = m.whenOff;
    m.action->triggerActions.emplace_back(m.trap);
    return m;
  }
  static bool On(const Machine& m) {
    const Animator* anim = m.action->animMachine.Get();
    return anim && anim->currentState() == "active" && m.whenOn->enabled() && !m.whenOff->enabled();
  }
  static bool Off(const Machine& m) {
    const Animator* anim = m.action->animMachine.Get();
    return anim && anim->currentState() == "deactive" && !m.whenOn->enabled() && m.whenOff->enabled();
  }
};

}  // namespace

// Dragged with auto rotate the blade turns at 10 rad/s about the world z axis, even though the
// drag locks that axis for other items; released, nothing drives it any more. Without auto
// rotate, or not dragged, it is left alone.
TEST_F(BladeAndMachineTest, AnAutoRotateBladeSpinsOnlyWhileDragged) {
  struct Case {
    bool autoRotate, dragged;
    float expectedSpin;
  } cases[] = {{true, true, 10}, {false, true, 0}, {true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "auto " << c.autoRotate << " dragged " << c.dragged);
    StabbingAction* blade = Blade(c.autoRotate);
    DraggerItem* item = blade->draggerItem.Get();
    ASSERT_NE(item, nullptr);
    RigidBody* body = item->GetRigidbody();
    Frames(1);
    const Vector3 hold = body->position();
    const Quaternion start = body->rotation();
    for (int i = 0; i < 25; ++i) {
      if (c.dragged) item->OnDraggerItem(hold);  // as the finger does every frame
      Frames(1);
    }
    EXPECT_NEAR(body->angularVelocity().z, c.expectedSpin, 1e-3f);
    EXPECT_NEAR(body->angularVelocity().x, 0, 1e-3f);
    EXPECT_NEAR(body->angularVelocity().y, 0, 1e-3f);
    // Half a second at 10 rad/s: five radians about z, in the screen's plane.
    const Quaternion turned = glm::inverse(start) * body->rotation();
    const float angle = glm::angle(turned);
    const float expected = std::fmod(c.expectedSpin * 0.5f, glm::two_pi<float>());
    EXPECT_NEAR(std::min(angle, glm::two_pi<float>() - angle), std::min(expected, glm::two_pi<float>() - expected), 0.15f);
    if (c.expectedSpin > 0) {
      EXPECT_GT(std::abs(glm::axis(turned).z), 0.99f);
    }

    item->OnEndDrag(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    Frames(10);
    EXPECT_NEAR(glm::length(body->angularVelocity()), 0, 1e-3f) << "released: not driven any more";
    World::Destroy(blade->gameObject());
    Frames(1);
  }
}

// Size scales the blade on every axis, weight sets its body's mass; both are kept.
TEST_F(BladeAndMachineTest, BladePropertiesResizeAndReweighTheBlade) {
  StabbingAction* blade = Blade(false);
  Frames(1);
  auto* property = blade->GetItemProperty();
  ASSERT_NE(property, nullptr);
  EXPECT_FLOAT_EQ(property->size_value, 1);
  EXPECT_FLOAT_EQ(property->weight_value, blade->draggerItem->GetRigidbody()->mass());
  property->onValueChange(Orvik::Data::Type_Change::Size, 1.5f, 150);
  property->onValueChange(Orvik::Data::Type_Change::Weight, 3.0f, 300);
  property->onValueChange(Orvik::Data::Type_Change::Bullet_speed, 9.0f, 900);
  EXPECT_EQ(blade->transform().localScale(), Vector3(1.5f));
  EXPECT_FLOAT_EQ(blade->draggerItem->GetRigidbody()->mass(), 3.0f);
  EXPECT_FLOAT_EQ(property->size_value, 1.5f);
  EXPECT_FLOAT_EQ(property->weight_value, 3.0f);
}

// With autoDeactive a bone entering switches the machine on (state, colliders) and 4 s later
// off again, re-arming its trap; every entry starts another run. Without it the first entry
// latches the machine on and later entries are ignored until something switches it off.
TEST_F(BladeAndMachineTest, AMachineSwitchesOnForABoneAndOffAgainAfterFourSeconds) {
  for (bool autoDeactive : {true, false}) {
    SCOPED_TRACE(autoDeactive ? "autoDeactive" : "latching");
    Machine m = MakeMachine(autoDeactive);
    RigidBody* bone = Bone(Vector3(0, -5, 0));
    Frames(2);
    ASSERT_TRUE(Off(m)) << "starts switched off";
    m.trap->is_active = true;  // it fired while the machine ran before

    bone->transform().SetPosition(Vector3(0, 0, 0));
    Frames(2);
    EXPECT_TRUE(On(m));
    EXPECT_EQ(m.action->was_active, !autoDeactive);
    EXPECT_TRUE(m.trap->is_active) << "still spent while the machine runs";

    Seconds(3.8f);
    EXPECT_TRUE(On(m));
    Seconds(0.4f);
    if (autoDeactive) {
      EXPECT_TRUE(Off(m));
      EXPECT_FALSE(m.trap->is_active) << "switching off re-arms the trap";
    } else {
      EXPECT_TRUE(On(m)) << "latched on";
      bone->transform().SetPosition(Vector3(0, -5, 0));
      Frames(2);
      bone->transform().SetPosition(Vector3(0, 0, 0));
      Frames(2);
      EXPECT_TRUE(m.trap->is_active) << "a second entry does nothing";
      m.action->SetAnimDeactive();
      EXPECT_TRUE(Off(m));
      EXPECT_FALSE(m.action->was_active);
      EXPECT_FALSE(m.trap->is_active);
    }
    World::Get().Reset();
  }
}

// A machine with no animator never switches, whatever enters it.
TEST_F(BladeAndMachineTest, AMachineWithoutAnAnimatorNeverSwitches) {
  Machine m = MakeMachine(true, false);
  Bone(Vector3(0));
  Frames(3);
  EXPECT_EQ(m.action->animMachine.Get(), nullptr);
  EXPECT_TRUE(m.whenOn->enabled());
  EXPECT_TRUE(m.whenOff->enabled());
  EXPECT_FALSE(m.action->IsOn());
}

// A trap fires on the first bone only and stays spent, through exits and new entries, until it
// is re-armed; other layers never set it off. Its push runs from its start to its end point.
TEST_F(BladeAndMachineTest, ATrapFiresOnceUntilReArmed) {
  GameObject* trapObject = GameObject::Create("Trap");
  auto* volume = trapObject->AddComponent<BoxCollider>();
  volume->SetSize(Vector3(1));
  volume->SetTrigger(true);
  auto* trap = trapObject->AddComponent<TriggerTrapAction>();
  GameObject* from = GameObject::Create("From", trapObject);
  from->transform().SetLocalPosition(Vector3(0, 2, 0));
  GameObject* to = GameObject::Create("To", trapObject);
  to->transform().SetLocalPosition(Vector3(0, -1, 0));
  trap->posStart = from;
  trap->posEnd = to;
  RigidBody* crate = Bone(Vector3(0, -5, 0));
  crate->gameObject()->SetLayer(0);
  RigidBody* bone = Bone(Vector3(0, -5, 0));
  Frames(2);
  EXPECT_EQ(trap->direction_force, Vector3(0, -1, 0));

  crate->transform().SetPosition(Vector3(0));
  Frames(2);
  EXPECT_FALSE(trap->is_active) << "only doll bones set it off";
  bone->transform().SetPosition(Vector3(0));
  Frames(2);
  EXPECT_TRUE(trap->is_active) << "spent even with no doll behind the bone";
  bone->transform().SetPosition(Vector3(0, -5, 0));
  Frames(2);
  EXPECT_TRUE(trap->is_active);
  trap->is_active = false;  // its machine switched off
  bone->transform().SetPosition(Vector3(0));
  Frames(2);
  EXPECT_TRUE(trap->is_active) << "armed again, fires again";
}

// The wind is full at the fan, falls off linearly and is gone at its reach and beyond; a fan
// whose two points coincide blows nowhere.
TEST_F(BladeAndMachineTest, TheFanForceFallsOffWithDistance) {
  GameObject* o = GameObject::Create("Fan");
  auto* fan = o->AddComponent<TriggerWallFanAction>();
  fan->maxDistance = 10;
  fan->forceApply = 40;
  struct Case {
    float distance, force;
  } cases[] = {{0, 40}, {2.5f, 30}, {5, 20}, {10, 0}, {14, 0}};
  for (const Case& c : cases) EXPECT_NEAR(fan->ForceAt(c.distance), c.force, 1e-4f) << c.distance;
  fan->maxDistance = -10;  // a negative reach: full force everywhere
  EXPECT_NEAR(fan->ForceAt(3), 40, 1e-4f);
  EXPECT_EQ(TriggerWallFanAction::Direction(Vector3(1, 2, 3), Vector3(1, 2, 3.000001f)), Vector3(0));
  EXPECT_EQ(TriggerWallFanAction::Direction(Vector3(0), Vector3(0, 0, 4)), Vector3(0, 0, 1));
}
