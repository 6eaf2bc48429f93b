// Ropes tied in a bare room: what they hold, how little they stretch and shake, and what parts them.
#include <cmath>

#include "ExplosiveFixture.h"
#include "engine/physics/PointJoint.h"
#include "items/Rope.h"
#include "items/RopeHook.h"
#include "items/RopeSegment.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"

namespace ExplosiveTests {
namespace {

using Orvik::Action::Rope;
using Orvik::Action::RopeAnchor;
using Orvik::Action::RopeHook;
using Orvik::Action::RopeSegment;

class RopeTest : public ExplosiveTest {
 protected:
  void SetUp() override {
    ExplosiveTest::SetUp();
    Templates::Instantiate("sound_manager");
  }
  static Rope* NewRope(const char* templateName = "rope") {
    return Templates::Instantiate(templateName)->GetComponent<Rope>();
  }
  // A doll hung by its chest from a point 1.2 m above it, high enough that its feet are clear.
  struct Hanging {
    Doll doll;
    Rope* rope = nullptr;
    RigidBody* chest = nullptr;
    Vector3 top{0};
  };
  static Hanging HangDoll() {
    Hanging h;
    h.doll = SpawnDoll(Vector3(0, 2.0f, 0));
    Run(0.05f);
    for (auto* b : h.doll.root->GetComponentsInChildren<RigidBody>())
      if (b->gameObject()->name() == "Chest") h.chest = b;
    EXPECT_NE(h.chest, nullptr);
    h.top = h.chest->position() + Vector3(0, 1.2f, 0);
    h.rope = NewRope();
    EXPECT_TRUE(h.rope->Tie(RopeAnchor::World(h.top), RopeAnchor::On(h.chest, h.chest->position())));
    return h;
  }
  static float LowestBone(const Doll& d) {
    float y = 1e9f;
    for (auto* b : d.root->GetComponentsInChildren<RigidBody>())
      if (b->gameObject()->name() != "Root") y = std::min(y, b->position().y);
    return y;
  }
  static float KineticEnergy(const Doll& d, const Rope& r) {
    float e = 0;
    auto add = [&](const RigidBody* b) {
      if (b) e += 0.5f * b->mass() * glm::dot(b->velocity(), b->velocity());
    };
    for (auto* b : d.root->GetComponentsInChildren<RigidBody>()) add(b);
    for (int i = 0; i < r.SegmentCount(); ++i) add(r.Segment(i));
    return e;
  }
  static bool AllFinite(const Rope& r) {
    for (int i = 0; i < r.SegmentCount(); ++i) {
      const RigidBody* b = r.Segment(i);
      if (b && !(IsFinite(b->position()) && IsFinite(b->velocity()))) return false;
    }
    return true;
  }
};

// A doll hung by a rope stays off the floor, the rope barely longer than it was tied, its joints
// closed. Pushed, a dead doll's swing dies down (its muscles add nothing, nor does the rope).
TEST_F(RopeTest, HoldsADollOffTheFloorWithoutStretchOrEnergyGain) {
  for (const bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead" : "alive");
    Fresh();
    Templates::Instantiate("sound_manager");
    Hanging h = HangDoll();
    if (dead) {
      h.doll.root->GetComponent<Orvik::Controller::RagdollController>()->SetDead();
      h.chest->AddForce(Vector3(40, 0, 20), ForceMode::Impulse);
    }
    float earlyEnergy = 0, gap = 0;
    Run(1.0f, [&] { earlyEnergy = std::max(earlyEnergy, KineticEnergy(h.doll, *h.rope)); });
    Run(7.0f, [&] { gap = std::max(gap, h.rope->JointGap()); });
    ASSERT_TRUE(AllFinite(*h.rope));
    EXPECT_GT(LowestBone(h.doll), 0.25f) << "the doll's lowest bone is clear of the floor";
    EXPECT_LT(glm::distance(h.top, h.chest->position()), h.rope->length * 1.01f);
    EXPECT_LT(gap, 0.02f);
    EXPECT_EQ(h.rope->cuts, 0);
    if (!dead) continue;
    float lateEnergy = 0;
    Run(1.0f, [&] { lateEnergy = std::max(lateEnergy, KineticEnergy(h.doll, *h.rope)); });
    EXPECT_LT(lateEnergy, earlyEnergy * 0.5f);
  }
}

// A crate hung from rest settles, and then neither it nor a link of the rope shivers.
TEST_F(RopeTest, ARopeAtRestDoesNotShiver) {
  GameObject* crate = Item("Crate", Vector3(0, 1.2f, 0), 4, true);
  auto* body = crate->GetComponent<RigidBody>();
  Rope* r = NewRope();
  ASSERT_TRUE(r->Tie(RopeAnchor::World(Vector3(0, 3.5f, 0)), RopeAnchor::On(body, Vector3(0, 1.4f, 0))));
  Run(4.0f);
  float fastest = 0;
  Run(1.0f, [&] {
    fastest = std::max(fastest, glm::length(body->velocity()));
    for (int i = 0; i < r->SegmentCount(); ++i) fastest = std::max(fastest, glm::length(r->Segment(i)->velocity()));
  });
  EXPECT_LT(fastest, 0.05f);
  EXPECT_GT(body->position().y, 1.0f) << "held up, not lying on the floor";
}

// A blade's edge parts the rope it touches and the doll drops; a crate falling on it does not.
TEST_F(RopeTest, ABladeCutsTheRopeAndTheDollFallsButACrateDoesNot) {
  struct Case {
    const char* dropped;
    bool cuts;
  };
  for (const Case c : {Case{"crate", false}, Case{"knife", true}}) {
    SCOPED_TRACE(c.dropped);
    Fresh();
    Templates::Instantiate("sound_manager");
    Hanging h = HangDoll();
    Run(2.0f);
    const Vector3 mid = (h.top + h.chest->position()) * 0.5f;
    // Held as a finger holds it (which arms a blade's edge) and swept through the rope from
    // beside it, point first, at the speed a drag gives it.
    GameObject* o = Templates::Instantiate(c.dropped, nullptr, mid + Vector3(0.5f, 0, 0), Euler(Vector3(0, 90, 0)));
    GameObject* finger = GameObject::Create("Finger");
    finger->transform().SetPosition(o->transform().position());
    auto* fingerBody = finger->AddComponent<RigidBody>();
    fingerBody->SetKinematic(true);
    Run(0.05f);
    o->GetComponent<DraggerItem>()->SetupDraggerJoint(fingerBody, o->transform().position());
    auto* body = o->GetComponent<RigidBody>();
    Run(0.5f, [&] {
      body->SetVelocity(Vector3(-3, 0, 0));
      body->SetAngularVelocity(Vector3(0));
    });
    World::Destroy(finger);
    Run(2.0f);
    EXPECT_EQ(h.rope->cuts > 0, c.cuts);
    EXPECT_EQ(h.rope->Pieces().size() > 1, c.cuts);
    EXPECT_EQ(LowestBone(h.doll) < 0.25f, c.cuts) << "lowest bone at " << LowestBone(h.doll);
  }
}

// Fire parts a link that keeps burning, not one a flame brushes once; a blast parts it too.
TEST_F(RopeTest, FireThatKeepsBurningAndABlastPartTheRope) {
  Rope* brushed = NewRope();
  ASSERT_TRUE(brushed->Tie(RopeAnchor::World(Vector3(-2, 3, 0)), RopeAnchor::World(Vector3(-1, 3, 0))));
  Rope* burnt = NewRope();
  ASSERT_TRUE(burnt->Tie(RopeAnchor::World(Vector3(0, 3, 0)), RopeAnchor::World(Vector3(1, 3, 0))));
  Rope* blasted = NewRope();
  ASSERT_TRUE(blasted->Tie(RopeAnchor::World(Vector3(4, 3, 0)), RopeAnchor::World(Vector3(5, 3, 0))));
  auto flame = [](Rope* r) {
    for (auto* c : r->gameObject()->GetComponentsInChildren<RopeSegment>())
      if (c->index == 1) static_cast<Orvik::Action::IgnitedByFire*>(c)->OnFireParticles();
  };
  flame(brushed);
  Run(2.0f, [&] { flame(burnt); });
  EXPECT_EQ(brushed->cuts, 0);
  EXPECT_GT(burnt->cuts, 0);
  EXPECT_EQ(blasted->cuts, 0);
  // As a grenade throws: an impulse that falls off over its reach.
  ExplosiveAction* bomb = Bomb(Vector3(4.5f, 3.4f, 0), 20);
  bomb->forceMode = ForceMode::Impulse;
  bomb->Explode();
  Run(0.3f);
  EXPECT_GT(blasted->cuts, 0);
  EXPECT_EQ(brushed->cuts, 0) << "out of the blast's reach";
}

// The rope moves with what it is tied to, and lets go of a body that is removed rather than
// staying pinned where it was.
TEST_F(RopeTest, FollowsItsEndBodyAndLetsGoWhenItIsRemoved) {
  GameObject* crate = Item("Crate", Vector3(0, 1, 0), 4, false);
  auto* body = crate->GetComponent<RigidBody>();
  Rope* r = NewRope();
  ASSERT_TRUE(r->Tie(RopeAnchor::World(Vector3(0, 3, 0)), RopeAnchor::On(body, Vector3(0, 1.2f, 0))));
  Run(0.5f, [&] { body->SetVelocity(Vector3(1.5f, 0, 0)); });
  const auto line = r->Pieces();
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line.front().back().x, body->transform().TransformPoint(Vector3(0, 0.2f, 0)).x, 0.05f);
  EXPECT_LT(r->JointGap(), 0.02f);
  World::Destroy(crate);
  Run(1.0f);
  ASSERT_TRUE(AllFinite(*r));
  EXPECT_GT(r->cuts, 0);
  RigidBody* last = r->Segment(r->SegmentCount() - 1);
  EXPECT_LT(last->position().y, 2.0f) << "the loose end hangs down from the top";
  EXPECT_NEAR(last->position().x, 0, 0.3f);
}

// One tap's hanging rope reaches down toward the floor, and its hook catches what falls on it.
TEST_F(RopeTest, AHangingRopesHookCatchesACrate) {
  Rope* r = NewRope("rope_hook");
  ASSERT_TRUE(r->Hang(RopeAnchor::World(Vector3(0, 5, 0))));
  GameObject* hook = r->Hook();
  ASSERT_NE(hook, nullptr);
  EXPECT_NEAR(hook->transform().position().y, r->hangClearance, 0.1f) << "the floor is 5 m below the top";
  Run(1.0f);
  GameObject* crate = Item("Crate", hook->transform().position() + Vector3(0, -0.7f, 0), 4, false);
  crate->GetComponent<RigidBody>()->SetVelocity(Vector3(0, 1.5f, 0));
  Run(0.5f);
  crate->GetComponent<RigidBody>()->SetUseGravity(true);
  Run(3.0f);
  EXPECT_TRUE(hook->GetComponent<RopeHook>()->IsHolding());
  EXPECT_GT(crate->transform().position().y, 0.6f) << "held above the floor";
}

// Ties that cannot make a rope are refused and leave nothing behind.
TEST_F(RopeTest, RefusesARopeBetweenOnePointOrOneBody) {
  GameObject* crate = Item("Crate", Vector3(0, 1, 0));
  auto* body = crate->GetComponent<RigidBody>();
  struct Case {
    const char* what;
    RopeAnchor a, b;
  };
  for (const Case& c : {Case{"one point", RopeAnchor::World(Vector3(0, 3, 0)), RopeAnchor::World(Vector3(0, 3.05f, 0))},
                        Case{"one body", RopeAnchor::On(body, Vector3(0, 1.2f, 0)), RopeAnchor::On(body, Vector3(0, 0.8f, 0))},
                        Case{"no second tap", RopeAnchor::World(Vector3(0, 3, 0)), RopeAnchor{}}}) {
    SCOPED_TRACE(c.what);
    Rope* r = NewRope();
    EXPECT_FALSE(r->Tie(c.a, c.b));
    EXPECT_EQ(r->SegmentCount(), 0);
    EXPECT_FALSE(r->tied);
  }
}

}  // namespace
}  // namespace ExplosiveTests
