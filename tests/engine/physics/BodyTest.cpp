#include <btBulletDynamicsCommon.h>

#include <set>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"

namespace PhysicsTests {

TEST_F(PhysicsTest, FreeFallFollowsGravity) {
  RigidBody* rb = Ball("Ball", Vector3(0, 100, 0));
  Seconds(1.0f);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  // Semi-implicit Euler is a touch ahead of 1/2 g t^2 at this step.
  EXPECT_NEAR(rb->transform().position().y, 100.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(rb->transform().position().x, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, BoxComesToRestOnTheFloor) {
  Floor();
  RigidBody* rb = DynamicBox("Box", Vector3(0, 2, 0));
  Seconds(3.0f);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
}

// A clear takes many touching bodies out in one frame: no pair may be left pointing at one of
// them, and what stays still rests on what is left.
TEST_F(PhysicsTest, RemovingManyTouchingBodiesAtOnceLeavesTheRestStanding) {
  Floor();
  std::vector<std::vector<RigidBody*>> columns;
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 4; ++z) {
      columns.emplace_back();
      for (int y = 0; y < 3; ++y) columns.back().push_back(DynamicBox("B", Vector3(x * 1.01f, 0.5f + y, z * 1.01f)));
    }
  Seconds(1.0f);
  // Newest first: their pairs lie at the end of Bullet's pair list, where removal refills gaps.
  for (size_t c = columns.size(); c-- > 0;) {
    if (c % 2) {
      for (size_t y = 3; y-- > 0;) World::Destroy(columns[c][y]->gameObject());
    } else {
      World::Destroy(columns[c][1]->gameObject());
    }
  }
  Steps(1);
  btDiscreteDynamicsWorld& w = PhysicsWorld::Get().dynamicsWorld();
  std::set<const void*> present;
  for (int i = 0; i < w.getNumCollisionObjects(); ++i) present.insert(w.getCollisionObjectArray()[i]);
  ASSERT_EQ(present.size(), 1u + columns.size()) << "the floor and two boxes of every other column";
  const auto& pairs = w.getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    EXPECT_TRUE(present.count(pairs[i].m_pProxy0->m_clientObject));
    EXPECT_TRUE(present.count(pairs[i].m_pProxy1->m_clientObject));
  }
  Seconds(2.0f);
  for (size_t c = 0; c < columns.size(); c += 2) {
    EXPECT_NEAR(columns[c][0]->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(columns[c][2]->position().y, 1.5f, 0.03f) << "fell onto the bottom box";
  }
}

TEST_F(PhysicsTest, GravityOffAndSceneGravity) {
  RigidBody* floating = Ball("Floating", Vector3(0, 10, 0));
  floating->SetUseGravity(false);
  Physics::SetGravity(Vector3(0, 0, 5));
  RigidBody* pushed = Ball("Pushed", Vector3(5, 10, 0));
  Seconds(1.0f);
  EXPECT_NEAR(glm::length(floating->velocity()), 0.0f, 1e-5f);
  EXPECT_NEAR(pushed->velocity().z, 5.0f, 1e-3f);
  EXPECT_NEAR(pushed->velocity().y, 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, DragSlowsByOneOverOnePlusDragTimesStep) {
  RigidBody* rb = Ball("Ball", Vector3(0));
  rb->SetUseGravity(false);
  rb->SetDrag(1.0f);
  rb->SetAngularDrag(2.0f);
  rb->SetVelocity(Vector3(10, 0, 0));
  rb->SetAngularVelocity(Vector3(0, 5, 0));
  Seconds(1.0f);
  EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.02f);
  EXPECT_NEAR(rb->angularVelocity().y, 5.0f * std::pow(1.0f / 1.04f, 50.0f), 0.02f);
}

TEST_F(PhysicsTest, RestingBodyFallsAsleepAndForcesWakeIt) {
  Floor();
  RigidBody* rb = DynamicBox("Box", Vector3(0, 0.5f, 0));
  Seconds(4.0f);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping());
  Steps(5);
  EXPECT_GT(rb->transform().position().y, 0.9f);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
}

// Bodies resting against a kinematic body that stands still fall asleep, and so does what only
// touches them; the kinematic body moved, whether by its transform or by MovePosition, wakes
// what it meets and pushes it.
TEST_F(PhysicsTest, AStillKinematicBodyLetsWhatLeansOnItSleepAndWakesItWhenMoved) {
  for (const bool byMovePosition : {false, true}) {
    SCOPED_TRACE(byMovePosition ? "MovePosition" : "transform");
    Floor();
    RigidBody* wall = DynamicBox("Wall", Vector3(0, 1, 0), Vector3(1, 2, 1));
    wall->SetKinematic(true);
    RigidBody* leaning = DynamicBox("Leaning", Vector3(1.0f, 0.5f, 0));
    RigidBody* onTop = DynamicBox("OnTop", Vector3(1.0f, 1.5f, 0));
    RigidBody* beside = DynamicBox("Beside", Vector3(2.0f, 0.5f, 0));
    Seconds(5.0f);
    for (RigidBody* b : {leaning, onTop, beside}) EXPECT_TRUE(b->IsSleeping()) << b->gameObject()->name();
    const float x = leaning->position().x;
    for (int i = 1; i <= 10; ++i) {
      const Vector3 to(0.03f * static_cast<float>(i), 1, 0);
      if (byMovePosition) {
        wall->MovePosition(to);
      } else {
        wall->transform().SetPosition(to);
      }
      Steps(1);
    }
    EXPECT_FALSE(leaning->IsSleeping());
    EXPECT_GT(leaning->position().x, x + 0.1f) << "pushed";
    World::Get().Reset();
  }
}

struct ForceModeCase {
  ForceMode mode;
  float expectedDeltaV;  // for an argument of 10 on a 2 kg body over one 0.02 s step
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceModeCase> {};

TEST_P(ForceModeTest, VelocityChangeMatchesMode) {
  RigidBody* rb = Ball("Ball", Vector3(0, 10, 0), 0.5f, 2.0f);
  rb->SetUseGravity(false);
  Steps(1);
  rb->AddForce(Vector3(10, 0, 0), GetParam().mode);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedDeltaV, 1e-4f);
  Steps(1);  // forces last one step, impulses are one-off
  EXPECT_NEAR(rb->velocity().x, GetParam().expectedDeltaV, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceModeCase{ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceModeCase{ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceModeCase{ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceModeCase{ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(FieldCodec<ForceMode>::Write(info.param.mode)); });

TEST_F(PhysicsTest, ForceAtPositionSpinsTheBody) {
  RigidBody* rb = DynamicBox("Box", Vector3(0, 10, 0));
  rb->SetUseGravity(false);
  Steps(1);
  rb->AddForceAtPosition(Vector3(0, 0, 1), Vector3(1, 10, 0), ForceMode::Impulse);
  // r x F = (1,0,0) x (0,0,1) = (0,-1,0); a unit box has inertia m/6 about each axis.
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, -6.0f, 0.05f);
}

TEST_F(PhysicsTest, ExplosionFallsOffToTheRadiusFromTheNearestPoint) {
  // Surfaces 2 m and 6 m from the centre, radius 10: impulses 80% and 40% of the force.
  RigidBody* nearBody = Ball("Near", Vector3(2.5f, 0, 0));
  RigidBody* farBody = Ball("Far", Vector3(-6.5f, 0, 0));
  RigidBody* outside = Ball("Outside", Vector3(0, 0, 11));
  for (RigidBody* rb : {nearBody, farBody, outside}) rb->SetUseGravity(false);
  Steps(1);
  for (RigidBody* rb : {nearBody, farBody, outside})
    rb->AddExplosionForce(10.0f, Vector3(0), 10.0f, 0.0f, ForceMode::Impulse);
  EXPECT_NEAR(nearBody->velocity().x, 8.0f, 0.05f);
  EXPECT_NEAR(farBody->velocity().x, -4.0f, 0.05f);
  EXPECT_EQ(outside->velocity(), Vector3(0));
}

TEST_F(PhysicsTest, ExplosionUpwardsModifierLiftsLevelBodies) {
  RigidBody* rb = Ball("Ball", Vector3(5.5f, 0, 0));
  rb->SetUseGravity(false);
  Steps(1);
  // Centre lowered by 5 under a point 5 m away: the push leans 45 degrees up.
  rb->AddExplosionForce(10.0f, Vector3(0), 20.0f, 5.0f, ForceMode::VelocityChange);
  const Vector3 v = rb->velocity();
  EXPECT_GT(v.y, 0.0f);
  EXPECT_NEAR(v.y / v.x, 1.0f, 0.02f);
  EXPECT_NEAR(glm::length(v), 10.0f * (1.0f - 5.0f / 20.0f), 0.05f);
}

struct FreezeCase {
  RigidbodyConstraints constraints;
  bool falls;
  bool spins;
};

class FreezeTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTest, FrozenAxesStay) {
  RigidBody* rb = DynamicBox("Box", Vector3(0, 10, 0));
  rb->SetConstraints(GetParam().constraints);
  Steps(1);
  rb->AddTorque(Vector3(0, 0, 5), ForceMode::VelocityChange);
  Seconds(0.5f);
  EXPECT_EQ(rb->transform().position().y < 9.0f, GetParam().falls);
  EXPECT_EQ(std::abs(rb->angularVelocity().z) > 1.0f, GetParam().spins);
  EXPECT_NEAR(rb->transform().position().x, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Axes, FreezeTest,
                         ::testing::Values(FreezeCase{RigidbodyConstraints::None, true, true},
                                           FreezeCase{RigidbodyConstraints::FreezePositionY, false, true},
                                           FreezeCase{RigidbodyConstraints::FreezeRotationZ, true, false},
                                           FreezeCase{RigidbodyConstraints::FreezeAll, false, false}),
                         [](const auto& info) {
                           return std::string(FieldCodec<RigidbodyConstraints>::Write(info.param.constraints));
                         });

TEST_F(PhysicsTest, KinematicBodyPushesDynamicOne) {
  Floor();
  RigidBody* pusher = DynamicBox("Pusher", Vector3(-2, 0.5f, 0));
  pusher->SetKinematic(true);
  RigidBody* crate = DynamicBox("Crate", Vector3(0, 0.5f, 0));
  Seconds(0.5f);
  EXPECT_NEAR(crate->transform().position().x, 0.0f, 0.01f);
  for (int i = 0; i < 75; ++i) {
    pusher->transform().SetPosition(pusher->transform().position() + Vector3(0.04f, 0, 0));
    Steps(1);
  }
  // The pusher travelled 3 m; the crate sits just ahead of it.
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-3f);
  EXPECT_GT(crate->transform().position().x, 1.9f);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, MovePositionSweepsAKinematicBody) {
  RigidBody* rb = DynamicBox("Platform", Vector3(0, 1, 0));
  rb->SetKinematic(true);
  Steps(1);
  rb->MovePosition(Vector3(0.1f, 1, 0));
  Steps(1);
  EXPECT_NEAR(rb->transform().position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(rb->position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(rb->velocity().x, 0.1f / 0.02f, 1e-2f);  // what it pushes with
}

TEST_F(PhysicsTest, GameCodeMovingTheTransformTeleportsTheBody) {
  RigidBody* rb = Ball("Ball", Vector3(0, 10, 0));
  Seconds(0.5f);
  rb->transform().SetPosition(Vector3(3, 50, 0));
  Steps(1);
  EXPECT_NEAR(rb->position().x, 3.0f, 1e-4f);
  EXPECT_GT(rb->position().y, 49.0f);
  // It keeps its velocity through the teleport.
  EXPECT_LT(rb->velocity().y, -4.0f);
}

struct CcdCase {
  CollisionDetectionMode mode;
  bool passesThrough;
};

class ContinuousTest : public PhysicsTest, public ::testing::WithParamInterface<CcdCase> {};

TEST_P(ContinuousTest, FastSmallBodyAgainstThinWall) {
  StaticBox("Wall", Vector3(1, 0, 0), Vector3(0.05f, 4, 4));
  RigidBody* bullet = Ball("Bullet", Vector3(0, 0, 0), 0.05f, 0.01f);
  bullet->SetUseGravity(false);
  bullet->SetCollisionDetectionMode(GetParam().mode);
  bullet->SetVelocity(Vector3(100, 0, 0));
  Seconds(0.2f);
  EXPECT_EQ(bullet->transform().position().x > 1.0f, GetParam().passesThrough)
      << "x = " << bullet->transform().position().x;
}

INSTANTIATE_TEST_SUITE_P(Modes, ContinuousTest,
                         ::testing::Values(CcdCase{CollisionDetectionMode::Discrete, true},
                                           CcdCase{CollisionDetectionMode::Continuous, false},
                                           CcdCase{CollisionDetectionMode::ContinuousDynamic, false}),
                         [](const auto& info) {
                           return std::string(FieldCodec<CollisionDetectionMode>::Write(info.param.mode));
                         });

TEST_F(PhysicsTest, NonFiniteBodyStopsAtItsLastFinitePose) {
  LogCapture log;
  RigidBody* rb = Ball("Runaway", Vector3(0, 10, 0), 0.5f, 0.001f);
  rb->SetUseGravity(false);
  RigidBody* neighbour = Ball("Neighbour", Vector3(5, 10, 0));
  neighbour->SetUseGravity(false);
  Steps(2);
  rb->SetVelocity(Vector3(NAN, 0, 0));  // refused outright
  EXPECT_EQ(rb->velocity(), Vector3(0));
  rb->AddForce(Vector3(3e38f, 0, 0));   // finite, but the step overflows
  Steps(3);
  EXPECT_TRUE(IsFinite(rb->transform().position()));
  EXPECT_NEAR(rb->transform().position().x, 0.0f, 1e-4f);
  EXPECT_EQ(rb->velocity(), Vector3(0));
  EXPECT_TRUE(IsFinite(neighbour->transform().position()));
  int warnings = 0;
  for (auto& e : log.Entries())
    if (e.text == "RigidBody on 'Runaway' became non-finite; stopped at its last finite pose") ++warnings;
  EXPECT_EQ(warnings, 1);
}

// Game code that hands a body a non-finite place: the transform refuses an infinity
// outright; a place that only overflows in the world (a child far out under a parent moved
// far out) puts the body back where it last was, and it goes on falling. A body that never
// had a finite place is removed. Each says so once.
TEST_F(PhysicsTest, NonFinitePlacesFromGameCodeAreNeverKept) {
  LogCapture log;
  RigidBody* ball = Ball("Ball", Vector3(0, 10, 0));
  Steps(2);
  ball->transform().SetPosition(Vector3(0, INFINITY, 0));
  ball->transform().SetPosition(Vector3(NAN, 0, 0));
  ball->transform().SetRotation(Quaternion(NAN, 0, 0, 0));
  Steps(2);
  EXPECT_TRUE(IsFinite(ball->transform().position()));
  EXPECT_LT(ball->transform().position().y, 10.0f);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << "one warning for the ball's transform";

  GameObject* far = GameObject::Create("Far");
  RigidBody* child = Ball("Child", Vector3(3e38f, 10, 0));
  child->SetUseGravity(false);
  child->gameObject()->SetParent(far);
  Steps(2);
  far->transform().SetPosition(Vector3(3e38f, 0, 0));  // the child's world place overflows
  Steps(2);
  EXPECT_TRUE(IsFinite(child->transform().position()));
  EXPECT_FLOAT_EQ(child->transform().position().x, 3e38f);
  EXPECT_FLOAT_EQ(child->position().x, 3e38f);
  child->SetUseGravity(true);
  Steps(10);
  EXPECT_LT(child->position().y, 9.9f) << "still simulated";
  EXPECT_TRUE(log.ContainsSubstring("RigidBody on 'Child' was moved to a non-finite pose; put back at its last finite pose"));

  GameObject* farther = GameObject::Create("Farther");
  farther->transform().SetPosition(Vector3(3e38f, 0, 0));
  GameObject* lost = GameObject::Create("Lost");
  lost->SetParent(farther);
  lost->transform().SetLocalPosition(Vector3(3e38f, 0, 0));
  lost->AddComponent<SphereCollider>();
  lost->AddComponent<RigidBody>();
  const Ref<GameObject> lostRef(lost);
  Steps(3);
  EXPECT_EQ(lostRef.Get(), nullptr);
  EXPECT_TRUE(IsFinite(ball->transform().position()));
  int removed = 0;
  for (auto& e : log.Entries())
    if (e.text == "RigidBody on 'Lost' has a non-finite pose and never had a finite one; removed") ++removed;
  EXPECT_EQ(removed, 1);
}

TEST_F(PhysicsTest, InterpolatedBodyShowsABlendedPose) {
  RigidBody* rb = Ball("Ball", Vector3(0, 0, 0));
  rb->SetUseGravity(false);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity(Vector3(10, 0, 0));
  Steps(2);  // at x = 0.4
  World::Get().Step(0.01f);  // half way to the next step: the view lags half a step
  EXPECT_NEAR(rb->transform().position().x, 0.3f, 1e-3f);
  EXPECT_NEAR(rb->position().x, 0.4f, 1e-3f);
  World::Get().Step(0.01f);  // one more step: back on the simulated pose chain
  EXPECT_NEAR(rb->position().x, 0.6f, 1e-3f);
}

}  // namespace PhysicsTests
