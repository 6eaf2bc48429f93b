/*
 * Hangs, pulls and breaks bodies on the engine's joints and compares where they end up with simple
 * statics. Joints are added to a body's object, given anchors and limits, and then left to run;
 * without a connected body they hold to a point in the world. Results are read from poses, joint
 * angles and break callbacks once the motion has had time to settle, except where a single step or
 * an early moment is the point of the test.
 */
#include "PhysicsFixture.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/JointBreakListener.h"
#include "engine/physics/PointJoint.h"
#include "engine/physics/SpringJoint.h"
#include "engine/physics/TetherJoint.h"

namespace PhysicsTests {

namespace {
// Ties a body to a fixed world point. Auto-configuration goes off first, so that the given point
// is the one used. With minDistance 0 the joint acts only when the body is farther away than
// maxDistance. The joint is returned for further settings such as a break force.
SpringJoint* HangFromWorld(RigidBody* rb, const Vector3& point, float spring, float damper, float maxDistance) {
  auto* j = rb->gameObject()->AddComponent<SpringJoint>();
  j->SetAutoConfigureConnectedAnchor(false);
  j->SetConnectedAnchor(point);
  j->spring = spring;
  j->damper = damper;
  j->minDistance = 0;
  j->maxDistance = maxDistance;
  return j;
}
}  // namespace

TEST_F(PhysicsTest, SpringJointWithoutSpringHoldsAtMaximumDistance) {
  RigidBody* ball = Ball("Ball", Vector3(0, 9.5f, 0), 0.1f);
  HangFromWorld(ball, Vector3(0, 10, 0), 0, 0, 1.0f);
  RigidBody* loose = Ball("Loose", Vector3(3, 9.5f, 0), 0.1f);
  HangFromWorld(loose, Vector3(3, 10, 0), 0, 0, 1.0f)->limitWithoutSpring = false;
  // The ball starts 0.5 m below its point and falls freely for another 0.5 m until the limit holds
  // it at y = 9. The loose one has the limit switched off and no spring, so nothing acts on it.
  Seconds(3.0f);
  EXPECT_NEAR(glm::length(ball->transform().position() - Vector3(0, 10, 0)), 1.0f, 0.01f);
  EXPECT_LT(glm::length(ball->velocity()), 0.05f);
  EXPECT_LT(loose->transform().position().y, 0.0f);  // an inert joint lets it fall
}

// A tether holds a heavy ball at its length from the world; within its length the ball falls
// freely. A ball joint keeps a box's corner on its
// point while the box turns about it.
TEST_F(PhysicsTest, TetherHoldsAtItsLengthAndABallJointHoldsItsPoint) {
  RigidBody* heavy = Ball("Heavy", Vector3(0, 9.5f, 0), 0.2f, 60.0f);
  auto* t = heavy->gameObject()->AddComponent<TetherJoint>();
  t->maxDistance = 2.0f;
  t->SetAutoConfigureConnectedAnchor(false);
  t->SetConnectedAnchor(Vector3(0, 10, 0));
  RigidBody* box = DynamicBox("Box", Vector3(3, 9.5f, 0), Vector3(0.4f));
  auto* p = box->gameObject()->AddComponent<PointJoint>();
  // The connected anchor is left to auto-configuration, so the corner's world position at the
  // start becomes the fixed point: (3, 9.5, 0) plus 0.2 on each axis is the (3.2, 9.7, 0.2)
  // checked below.
  p->SetAnchor(Vector3(0.2f, 0.2f, 0.2f));
  box->SetAngularVelocity(Vector3(0, 0, 3));
  // In 0.3 s the ball falls about 0.44 m to y = 9.06, still only 0.94 m from its point, so the
  // tether must not hold it yet.
  Seconds(0.3f);
  EXPECT_LT(heavy->transform().position().y, 9.4f) << "it falls inside the tether's length";
  Seconds(4.0f);
  EXPECT_NEAR(glm::length(heavy->transform().position() - Vector3(0, 10, 0)), 2.0f, 0.01f);
  EXPECT_NEAR(glm::length(p->WorldAnchor() - Vector3(3.2f, 9.7f, 0.2f)), 0.0f, 0.005f);
  EXPECT_GT(glm::length(box->transform().position() - Vector3(3, 9.5f, 0)), 0.1f) << "it swung about the point";
}

struct SpringCase {
  float spring;
  float mass;
};

class SpringPullTest : public PhysicsTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(SpringPullTest, SpringHoldsTheWeightBeyondMaximumDistance) {
  const SpringCase c = GetParam();
  RigidBody* ball = Ball("Ball", Vector3(0, 9, 0), 0.1f, c.mass);
  // The damper grows with the spring (5 for a spring of 100, 100 for 2000), which lets the three
  // cases come to rest within the 6 s.
  HangFromWorld(ball, Vector3(0, 10, 0), c.spring, 0.5f * c.spring / 10.0f, 1.0f);
  Seconds(6.0f);
  // Hanging still: spring * overshoot = m g.
  const float overshoot = 10.0f - ball->transform().position().y - 1.0f;
  // For spring 100 and mass 1 the overshoot is 9.81 / 100 = 0.098 m; for 2000 and 5 it is 0.025 m.
  EXPECT_NEAR(overshoot, c.mass * 9.81f / c.spring, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Springs, SpringPullTest,
                         ::testing::Values(SpringCase{100.0f, 1.0f}, SpringCase{2000.0f, 5.0f}, SpringCase{50.0f, 0.5f}));

TEST_F(PhysicsTest, SpringPullsAStretchedBodyBack) {
  RigidBody* ball = Ball("Ball", Vector3(3, 10, 0), 0.1f);
  ball->SetUseGravity(false);
  HangFromWorld(ball, Vector3(0, 10, 0), 50.0f, 0.0f, 1.0f);
  // One step only: the pull weakens as the ball comes closer, so the simple force * time estimate
  // of -2 m/s holds just at the start.
  Steps(1);
  // Stretched 2 m beyond the range: about 100 N toward the anchor.
  EXPECT_NEAR(ball->velocity().x, -100.0f * 0.02f, 0.4f);
}

TEST_F(PhysicsTest, MassScalesDecideWhoFollows) {
  // An item on a finger anchor: the item's side is made light, the anchor's heavy.
  RigidBody* anchor = Ball("Anchor", Vector3(0, 5, 0), 0.1f, 1.0f);
  anchor->SetUseGravity(false);
  RigidBody* item = Ball("Item", Vector3(2, 5, 0), 0.1f, 1.0f);
  item->SetUseGravity(false);
  auto* j = item->gameObject()->AddComponent<SpringJoint>();
  j->SetConnectedBody(anchor);
  j->SetAutoConfigureConnectedAnchor(false);
  j->spring = 0;
  j->maxDistance = 0.5f;
  // The scales act like factors on inverse mass. With equal masses the item takes 4 / 4.01 of the
  // 1.5 m correction, and the anchor moves only about 4 mm.
  j->SetMassScale(4.0f);
  j->SetConnectedMassScale(0.01f);
  j->SetEnableCollision(false);
  Seconds(1.0f);
  EXPECT_NEAR(glm::distance(item->transform().position(), anchor->transform().position()), 0.5f, 0.02f);
  EXPECT_GT(anchor->transform().position().x, -0.05f);  // barely moved
  EXPECT_LT(item->transform().position().x, 0.6f);
}

TEST_F(PhysicsTest, ConnectedBodyCanChangeAtAnyTime) {
  RigidBody* a = Ball("A", Vector3(-5, 5, 0), 0.1f);
  RigidBody* b = Ball("B", Vector3(5, 5, 0), 0.1f);
  // Kinematic ends stay where they are, so any change in distance comes from the item.
  a->SetKinematic(true);
  b->SetKinematic(true);
  RigidBody* item = Ball("Item", Vector3(0, 5, 0), 0.1f);
  item->SetUseGravity(false);
  auto* j = item->gameObject()->AddComponent<SpringJoint>();
  j->SetAutoConfigureConnectedAnchor(false);
  j->spring = 0;
  j->maxDistance = 1.0f;
  j->SetConnectedBody(a);
  Seconds(2.0f);
  // The range is 1 m around a body at x = -5, so the item has to come to about -4.
  EXPECT_LT(item->transform().position().x, -3.9f);
  // Swaps the other end of a live joint. The item is now 9 m from its new partner, far beyond the
  // range, and must cross to the other side.
  j->SetConnectedBody(b);
  Seconds(2.5f);
  EXPECT_GT(item->transform().position().x, 3.9f);
}

// Being a component as well as a listener lets it sit on the jointed object, where the break is
// reported. It keeps the count and the last force.
class BreakCounter : public Component, public JointBreakListener {
 public:
  int breaks = 0;
  float force = 0;
  void OnJointBreak(float f, Joint&) override {
    ++breaks;
    force = f;
  }
};

TEST_F(PhysicsTest, JointsBreakAboveTheirBreakForceAndAreReported) {
  // Each holds a 1 kg ball against gravity; one is too weak for it.
  RigidBody* weak = Ball("Weak", Vector3(0, 9, 0), 0.1f);
  auto* weakJoint = HangFromWorld(weak, Vector3(0, 10, 0), 0, 0, 1.0f);
  // The ball weighs 9.81 N and starts exactly at the joint's range, so the load passes 5 N almost
  // at once, while the 50 N joint beside it holds.
  weakJoint->SetBreakForce(5.0f);
  auto* weakLog = weak->gameObject()->AddComponent<BreakCounter>();
  RigidBody* strong = Ball("Strong", Vector3(3, 9, 0), 0.1f);
  HangFromWorld(strong, Vector3(3, 10, 0), 0, 0, 1.0f)->SetBreakForce(50.0f);
  auto* strongLog = strong->gameObject()->AddComponent<BreakCounter>();

  RigidBody* hinged = DynamicBox("Hinged", Vector3(6, 9, 0), Vector3(0.2f));
  auto* hinge = hinged->gameObject()->AddComponent<HingeJoint>();
  hinge->SetAnchor(Vector3(0, 5, 0));  // 1 m above in local space of a 0.2 m box
  hinge->SetBreakForce(2.0f);
  auto* hingeLog = hinged->gameObject()->AddComponent<BreakCounter>();

  // A broken joint is removed from its object, so weakJoint and hinge must not be used after this
  // run. The checks look the components up again instead.
  Seconds(1.0f);
  EXPECT_EQ(weakLog->breaks, 1);
  EXPECT_GT(weakLog->force, 5.0f);
  EXPECT_EQ(weak->GetComponent<SpringJoint>(), nullptr);  // removed
  EXPECT_LT(weak->transform().position().y, 8.0f);        // and the ball falls
  EXPECT_EQ(strongLog->breaks, 0);
  EXPECT_NEAR(strong->transform().position().y, 9.0f, 0.02f);
  EXPECT_EQ(hingeLog->breaks, 1);
  EXPECT_EQ(hinged->GetComponent<HingeJoint>(), nullptr);
}

TEST_F(PhysicsTest, HingeTurnsAboutItsAxisOnly) {
  RigidBody* door = DynamicBox("Door", Vector3(0.5f, 5, 0), Vector3(1, 2, 0.1f));
  door->SetUseGravity(false);
  auto* hinge = door->gameObject()->AddComponent<HingeJoint>();
  hinge->axis = Vector3(0, 1, 0);
  // Half the door's width to the side: the hinge line passes through world x = 0, the door's edge.
  hinge->SetAnchor(Vector3(-0.5f, 0, 0));
  hinge->useLimits = true;
  hinge->limits = {-45, 45};
  hinge->useMotor = true;
  hinge->motor = {90, 50};  // turns it until the limit stops it
  Seconds(2.0f);
  EXPECT_NEAR(std::abs(hinge->angle()), 45.0f, 3.0f);
  EXPECT_NEAR(door->transform().position().y, 5.0f, 0.01f);
  const float yaw = std::abs(EulerAngles(door->transform().rotation()).y);
  // A turn of -45 degrees may be reported as 315, which this folds back to 45. The direction of
  // the turn does not matter here.
  const float wrapped = yaw > 180 ? 360 - yaw : yaw;
  EXPECT_NEAR(wrapped, 45.0f, 3.0f);
  // The hinge point itself stays put.
  EXPECT_NEAR(glm::distance(hinge->WorldAnchor(), Vector3(0, 5, 0)), 0.0f, 0.02f);
}

// Doll bones nest: each link's object is a child of the one before, each with a body.
class ChainTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Builds the same chain twice, once with nested objects and once with separate ones. Nesting is
// the hard case, because moving a parent's transform also carries its children, which have
// simulated poses of their own.
TEST_P(ChainTest, CharacterJointChainHangsWithinItsLimits) {
  const bool nested = GetParam();
  RigidBody* prev = nullptr;
  std::vector<RigidBody*> links;
  for (int i = 0; i < 4; ++i) {
    GameObject* o = GameObject::Create("Link" + std::to_string(i), nested && prev ? prev->gameObject() : nullptr);
    // A world position, so both layouts start alike: links 0.5 m long, centred at x = 0, 0.5, 1
    // and 1.5, with their ends touching.
    o->transform().SetPosition(Vector3(0.5f * i, 10, 0));
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->SetDirection(0);
    cap->SetRadius(0.1f);
    cap->SetHeight(0.5f);
    auto* rb = o->AddComponent<RigidBody>();
    // Mixing the modes puts links without interpolation under interpolated parents in the nested
    // layout.
    rb->SetInterpolation(i % 2 ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None);
    auto* j = o->AddComponent<CharacterJoint>();
    j->SetAnchor(Vector3(-0.25f, 0, 0));
    j->SetConnectedBody(prev);  // the first link hangs from the world
    j->swing1Limit = 30;
    j->swing2Limit = 30;
    links.push_back(rb);
    prev = rb;
  }
  // Frames of 13 and 21 ms do not line up with the 20 ms physics step, so interpolated transforms
  // are shown between two simulated poses.
  for (int i = 0; i < 200; ++i) World::Get().Step(i % 3 ? 0.013f : 0.021f);  // uneven frames
  World::Get().Step(0.02f);
  // Links stay joined end to end, in their simulated poses.
  for (size_t i = 1; i < links.size(); ++i) {
    // Uses the body's pose rather than the transform, which may be interpolated and would show
    // false gaps between links.
    const Vector3 end = links[i - 1]->position() + links[i - 1]->rotation() * Vector3(0.25f, 0, 0);
    const Vector3 start = links[i]->position() + links[i]->rotation() * Vector3(-0.25f, 0, 0);
    EXPECT_LT(glm::distance(end, start), 0.03f) << i;
    if (links[i]->interpolation() == RigidbodyInterpolation::None) {
      // Without interpolation the transform must equal the simulated pose, even when the parent's
      // transform is an interpolated one.
      EXPECT_LT(glm::distance(links[i]->transform().position(), links[i]->position()), 1e-4f) << i;
    }
  }
  // The first link may swing at most 30 degrees down from its start.
  const Vector3 dir = links[0]->rotation() * Vec3::right;
  // The link starts along +x, so dir.x is the cosine of its swing. Rounding could push it just
  // past 1, where acos gives NaN, hence the clamp. 5 degrees are allowed for solver softness.
  EXPECT_LT(glm::degrees(std::acos(std::clamp(dir.x, -1.0f, 1.0f))), 35.0f);
  EXPECT_NEAR(glm::distance(links[0]->transform().TransformPoint(Vector3(-0.25f, 0, 0)), Vector3(-0.25f, 10, 0)), 0.0f,
              0.03f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChainTest, ::testing::Values(false, true));

}  // namespace PhysicsTests
