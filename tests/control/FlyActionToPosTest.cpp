/*
 * Flies a small bird-like body through the physics world and checks its course from its velocity
 * and position. The flight climbs at localVelocity up to max_pos_Y, then either wanders level or
 * hovers, depending on fly_random_pos. New directions come from the seeded random generator, and a
 * wall within reach turns them round. The tests step the world once before they use rig, and some
 * call PickDirection directly instead of waiting for the timer.
 */
#include <gtest/gtest.h>

#include "control/FlyActionToPos.h"
#include "control/GameController.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;
using Orvik::Helper::FlyActionToPos;

namespace {

class FlyActionToPosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::Reset();
    Time::timeScale = 1.0f;
    Physics::ResetSettings();
    Random::InitState(11);
  }
  void TearDown() override { World::Get().Reset(); }

  // Gravity is off, so the height follows from the velocity the flight sets and nothing pulls the
  // body down while it hovers or wanders.
  FlyActionToPos* Flyer(bool wander) {
    auto* o = GameObject::Create("Bird");
    o->AddComponent<SphereCollider>()->SetRadius(0.1f);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetUseGravity(false);
    auto* fly = o->AddComponent<FlyActionToPos>();
    fly->max_pos_Y = 1.0f;
    fly->localVelocity = Vector3(0, 3, 0);
    fly->fly_random_pos = wander;
    return fly;
  }
  // The small margin keeps rounding in the summed time from adding a step: 0.1 s makes 5 steps of
  // 0.02 s, not 6.
  static void Seconds(float s) {
    for (float t = 0; t < s - 1e-4f; t += 0.02f) World::Get().Step(0.02f);
  }
};

TEST_F(FlyActionToPosTest, ClimbsThenWandersLevelAtTheSameSpeed) {
  FlyActionToPos* fly = Flyer(true);
  World::Get().Step(0.02f);
  // The flag was set to true in Flyer, so the component itself holds it back until the height is
  // reached.
  EXPECT_FALSE(fly->fly_random_pos);  // climbing first
  EXPECT_TRUE(fly->delay_fly_max);
  EXPECT_GE(fly->flyDelay, 7.0f);
  EXPECT_LE(fly->flyDelay, 8.0f);
  auto* rb = fly->rig.Get();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->velocity(), Vector3(0, 3, 0));
  // At 3 m/s the climb to 1 m takes about a third of a second, so half a second is enough to pass
  // it and switch to wandering.
  Seconds(0.5f);
  EXPECT_TRUE(fly->fly_random_pos);
  EXPECT_GE(fly->transform().position().y, 1.0f);
  fly->flyTimer = fly->flyDelay;  // the wander timer runs out this frame
  World::Get().Step(0.02f);
  EXPECT_FLOAT_EQ(fly->flyTimer, 0);
  const Vector3 v = rb->velocity();
  EXPECT_NEAR(v.y, 0, 1e-4);
  EXPECT_NEAR(glm::length(v), 3, 1e-3);
}

TEST_F(FlyActionToPosTest, BehindTheShallowestItemMarkerItTurnsEveryFrame) {
  FlyActionToPos* fly = Flyer(true);
  fly->localVelocity = Vector3(0, 2, 0);
  Seconds(1.0f);  // climbed; wandering with a timer of 7 to 8 s
  ASSERT_TRUE(fly->fly_random_pos);
  // Sets a fresh course to compare with. The 0.1 s that follow are far shorter than the timer of
  // at least 7 s.
  fly->PickDirection();
  const Vector3 steady = fly->rig->velocity();
  Seconds(0.1f);
  EXPECT_EQ(fly->rig->velocity(), steady);  // no marker: the course holds until the timer runs out

  auto* game = GameObject::Create("GameController")->AddComponent<Orvik::Controller::GameController>();
  auto* marker = GameObject::Create("MinDepth");
  // Puts the marker one unit further along z than the flyer, which leaves the flyer on the near
  // side of the depth limit.
  marker->transform().SetPosition(Vector3(0, 0, fly->transform().position().z + 1));
  game->minDepthItem = marker;
  World::Get().Step(0.02f);
  const Vector3 first = fly->rig->velocity();
  World::Get().Step(0.02f);
  EXPECT_NE(fly->rig->velocity(), first);
  EXPECT_NEAR(glm::length(fly->rig->velocity()), 2, 1e-3);
}

TEST_F(FlyActionToPosTest, WithoutWanderingItHoversAtTheHeight) {
  FlyActionToPos* fly = Flyer(false);
  Seconds(1.0f);
  EXPECT_FALSE(fly->fly_random_pos);
  EXPECT_NEAR(glm::length(fly->rig->velocity()), 0, 1e-4);
  EXPECT_NEAR(fly->transform().position().y, 1.0f, 0.1f);
}

TEST_F(FlyActionToPosTest, AWallAheadTurnsTheFlightBack) {
  FlyActionToPos* fly = Flyer(false);
  fly->localVelocity = Vector3(0, 0, 30);  // a long reach: 0.6 m per frame
  fly->transform().SetPosition(Vector3(0, 5, 0));
  World::Get().Step(0.02f);
  // Foretells the direction PickDirection will draw next by making the same two draws, x before z,
  // and then putting the generator state back. The order and the ranges have to match those in
  // PickDirection, or the prediction is worthless.
  auto drawNext = [&] {
    const Random::State state = Random::GetState();
    const float dx = Random::Range(-fly->randomPosRange, fly->randomPosRange);
    const float dz = Random::Range(-fly->randomPosRange, fly->randomPosRange);
    Random::SetState(state);
    return glm::normalize(Vector3(dx, 0, dz));
  };
  // In the open the ray meets nothing (not even the flyer's own collider): it flies as drawn.
  const Vector3 open = drawNext();
  fly->PickDirection();
  EXPECT_GT(glm::dot(glm::normalize(fly->rig->velocity()), open), 0.999f);
  // Stops the body before the next step: at 0.6 m per frame it would otherwise leave the spot the
  // ring is built around.
  fly->rig->SetVelocity(Vector3(0));
  // A closed ring of walls 0.4 m away: whatever the draw, the ray meets one.
  for (auto [pos, size] : {std::pair{Vector3(0.5f, 5, 0), Vector3(0.2f, 2, 2)},
                           std::pair{Vector3(-0.5f, 5, 0), Vector3(0.2f, 2, 2)},
                           std::pair{Vector3(0, 5, 0.5f), Vector3(2, 2, 0.2f)},
                           std::pair{Vector3(0, 5, -0.5f), Vector3(2, 2, 0.2f)}}) {
    // The corners are the farthest points of the ring, 0.4 * 1.414 = 0.57 m away, still within the
    // reach of 0.6 m.
    auto* w = GameObject::Create("Wall");
    w->transform().SetPosition(pos);
    w->AddComponent<BoxCollider>()->SetSize(size);
  }
  World::Get().Step(0.02f);
  for (int i = 0; i < 5; ++i) {
    // The world is not stepped inside this loop, so each ray starts from the same point in the
    // middle of the ring.
    const Vector3 drawn = drawNext();
    fly->PickDirection();
    const Vector3 v = fly->rig->velocity();
    EXPECT_NEAR(v.y, 0, 1e-4);
    EXPECT_NEAR(glm::length(v), 30, 0.01);
    // Below -0.9 means within about 26 degrees of straight back along the drawn direction.
    EXPECT_LT(glm::dot(glm::normalize(v), drawn), -0.9f) << "flies into the wall";
  }
}

}  // namespace
