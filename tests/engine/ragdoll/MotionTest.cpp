// Walking on the root, impacts, drags, and a long mixed run.
#include <random>

#include "RagdollFixture.h"

namespace RagdollTests {

TEST_F(RagdollTest, WalksAtTheCommandedSpeedWithSteppingLegs) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(1.0f);
  RigidBody* root = r->walkingRoot();
  ASSERT_NE(root, nullptr);
  const Vector3 command(3, 0, 4);  // 5 m/s
  auto drive = [&] { root->SetVelocity(command); };
  drive();
  Run(1.5f, drive);
  EXPECT_TRUE(r->animator()->IsInState("Walk"));
  RigidBody* pelvis = Body(r, HumanBone::Pelvis);
  const Vector3 start = pelvis->position();
  const double t0 = Time::time();
  float minL = 9, maxL = -9;
  int swaps = 0;
  float lastLead = 0;
  // Knee bend of a leg whose foot is down (ankle near the floor), degrees.
  float stanceKnee = 0, stanceKneeSum = 0;
  int stanceSamples = 0;
  auto knee = [&](HumanBone upper, HumanBone lower) {
    const Quaternion rel = glm::inverse(Body(r, upper)->rotation()) * Body(r, lower)->rotation();
    return glm::angle(rel) * Rad2Deg;
  };
  Run(2.0f, [&] {
    drive();
    for (int side = 0; side < 2; ++side) {
      const HumanBone foot = side ? HumanBone::Foot_R : HumanBone::Foot_L;
      if (Body(r, foot)->position().y > 0.1f) continue;
      const float k = side ? knee(HumanBone::UpperLeg_R, HumanBone::LowerLeg_R) : knee(HumanBone::UpperLeg_L, HumanBone::LowerLeg_L);
      stanceKnee = std::max(stanceKnee, k);
      stanceKneeSum += k;
      ++stanceSamples;
    }
    const Vector3 dir = glm::normalize(command);
    const float lead = glm::dot(Body(r, HumanBone::Foot_L)->position() - Body(r, HumanBone::Foot_R)->position(), dir);
    if (lastLead != 0 && (lead > 0.05f) != (lastLead > 0.05f) && std::abs(lead) > 0.05f) ++swaps;
    if (std::abs(lead) > 0.05f) lastLead = lead;
    minL = std::min(minL, Body(r, HumanBone::Foot_L)->position().y);
    maxL = std::max(maxL, Body(r, HumanBone::Foot_L)->position().y);
    EXPECT_GT(Body(r, HumanBone::Head)->position().y, 1.3f);
  });
  const Vector3 travelled = pelvis->position() - start;
  const float speed = glm::length(Vector3(travelled.x, 0, travelled.z)) / float(Time::time() - t0);
  EXPECT_NEAR(speed, 5.0f, 0.5f);
  EXPECT_GT(glm::dot(glm::normalize(travelled), glm::normalize(command)), 0.98f);
  EXPECT_GE(swaps, 4) << "the feet take turns in front";
  EXPECT_GT(maxL - minL, 0.04f) << "the foot lifts";
  ASSERT_GT(stanceSamples, 0) << "a foot is on the ground";
  std::printf("walk: %.2f m/s, stance knee mean %.1f, max %.1f degrees, foot lift %.3f m\n", speed,
              stanceKneeSum / float(stanceSamples), stanceKnee, maxL - minL);
  EXPECT_LT(stanceKneeSum / float(stanceSamples), 30.0f) << "the standing leg is not crouched";
  // Facing where it goes.
  const Vector3 facing = root->transform().rotation() * Vec3::forward;
  EXPECT_GT(glm::dot(facing, glm::normalize(command)), 0.95f);
  root->SetVelocity(Vector3(0));
  Run(1.5f);
  EXPECT_TRUE(r->animator()->IsInState("Idle"));
  EXPECT_LT(glm::length(pelvis->velocity()), 0.2f);
}

// In the air every bone moves alike, so a velocity change shows undisturbed.
TEST_F(RagdollTest, ImpactsChangeVelocitiesAsAsked) {
  RagdollAnimator* r = SpawnDoll(Vector3(0, 20, 0));
  ASSERT_NE(r, nullptr);
  Run(0.05f);
  r->SetFreeFall(true);
  r->musclePower = 0;
  auto horizontal = [](RigidBody* b) { return Vector3(b->velocity().x, 0, b->velocity().z); };

  std::vector<float> before;
  for (const auto& b : r->allBones()) before.push_back(b.body->velocity().x);
  r->ImpactAllLimbs(Vector3(2, 0, 0), 0);
  Run(0.02f);
  for (size_t i = 0; i < before.size(); ++i) {
    const RagdollBone& b = r->allBones()[i];
    EXPECT_NEAR(b.body->velocity().x - before[i], 2.0f, 0.15f) << b.object->name();
  }

  // Spread over 0.2 s: half of it after 0.1 s.
  r->ImpactAllLimbs(Vector3(0, 0, -2), 0.2f);
  Run(0.1f);
  EXPECT_NEAR(horizontal(Body(r, HumanBone::Chest)).z, -1.0f, 0.15f);
  Run(0.15f);
  EXPECT_NEAR(horizontal(Body(r, HumanBone::Chest)).z, -2.0f, 0.05f);

  // One limb: it moves off relative to the rest.
  RigidBody* hand = Body(r, HumanBone::LowerArm_R);
  const Vector3 chestBefore = horizontal(Body(r, HumanBone::Chest));
  r->LimbImpact(hand, Vector3(0, 0, 4), 0);
  Run(0.02f);
  EXPECT_GT(horizontal(hand).z - horizontal(Body(r, HumanBone::Chest)).z, 1.0f);
  EXPECT_NEAR(horizontal(Body(r, HumanBone::Head)).z, chestBefore.z, 0.6f);
}

// Nothing slows the walking root, so no push from outside may move it: forces of every kind
// leave it alone from the doll's first frame, and only the walk (its velocity) moves it.
TEST_F(RagdollTest, TheWalkingRootTakesNoForcesOnlyItsVelocity) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  RigidBody* root = r->gameObject()->transform().Find("Root")->gameObject().GetComponent<RigidBody>();
  ASSERT_NE(root, nullptr);
  auto pushAll = [&] {
    root->AddForce(Vector3(30, 0, 0), ForceMode::Impulse);
    root->AddForce(Vector3(0, 0, 500), ForceMode::Force);
    root->AddForce(Vector3(5, 0, 0), ForceMode::VelocityChange);
    root->AddRelativeForce(Vector3(0, 0, 5), ForceMode::Acceleration);
    root->AddForceAtPosition(Vector3(20, 0, 0), root->position() + Vector3(0, 1, 0), ForceMode::Impulse);
    root->AddExplosionForce(5000, root->position() + Vector3(-1, 0, 0), 5);
    root->AddTorque(Vector3(0, 50, 0), ForceMode::Impulse);
  };
  pushAll();  // before the ragdoll has set itself up
  Run(0.1f);
  pushAll();
  Run(0.5f);
  EXPECT_EQ(root->velocity(), Vector3(0));
  EXPECT_EQ(root->angularVelocity(), Vector3(0));
  EXPECT_LT(glm::length(Vector3(root->position().x, 0, root->position().z)), 1e-4f);
  EXPECT_EQ(root, r->walkingRoot());

  root->SetVelocity(Vector3(1, 0, 0));
  Run(0.5f);
  EXPECT_NEAR(root->position().x, 0.5f, 0.05f);
}

TEST_F(RagdollTest, DistanceWeightedImpactFallsOffAndSparesTheTornBone) {
  RagdollAnimator* r = SpawnDoll(Vector3(0, 20, 0));
  ASSERT_NE(r, nullptr);
  Run(0.05f);
  r->SetFreeFall(true);
  r->musclePower = 0;
  std::vector<Vector3> before;
  for (const auto& b : r->allBones()) before.push_back(b.body->velocity());
  const Vector3 point = Body(r, HumanBone::Foot_L)->worldCenterOfMass();
  r->DistanceWeightedImpact(Vector3(1, 0, 0), 0, point, 2, "Head");
  // Applied at once, before any step.
  const auto& bones = r->allBones();
  for (size_t i = 0; i < bones.size(); ++i) {
    const float d = std::max(0.05f, glm::length(bones[i].body->worldCenterOfMass() - point));
    float expected = 1.0f / (2 * d);
    if (bones[i].object->name() == "Head") expected /= 5000;
    EXPECT_NEAR(bones[i].body->velocity().x - before[i].x, expected, 1e-3f) << bones[i].object->name();
  }
  // With a duration it repeats at every step until the duration is over: 5 steps of 0.02 s.
  // The joints share it out, so it shows in the doll's momentum.
  auto momentum = [&] {
    float p = 0;
    for (const auto& b : bones) p += b.body->mass() * b.body->velocity().x;
    return p;
  };
  float expected = 0;
  for (const auto& b : bones)
    expected += 5 * b.body->mass() * 0.1f / std::max(0.05f, glm::length(b.body->worldCenterOfMass() - point));
  const float p0 = momentum();
  r->DistanceWeightedImpact(Vector3(0.1f, 0, 0), 0.1f, point, 1, "");
  Run(0.3f);
  EXPECT_NEAR(momentum() - p0, expected, 0.1f * expected);
  // Bad input is refused with a message.
  LogCapture log;
  r->DistanceWeightedImpact(Vector3(1, 0, 0), 0, point, 0, "");
  EXPECT_TRUE(log.ContainsSubstring("positive divisor"));
}

TEST_F(RagdollTest, FadesAndDelayedFreeFallKeepTheirTimes) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(0.5f);
  r->FadeMusclePower(0.2f, 1.0f, 0.5f);
  r->FadeRagdollBlend(0.5f, 0.5f);
  r->SetFreeFall(true, 0.3f);
  Run(0.2f);
  EXPECT_FALSE(r->isFreeFall());
  EXPECT_NEAR(r->musclePower, 0.8f, 1e-4f);
  Run(0.2f);
  EXPECT_TRUE(r->isFreeFall());
  Run(0.6f);  // 1.0 s: half way through the muscle fade, blend done
  EXPECT_NEAR(r->musclePower, 0.5f, 0.03f);
  EXPECT_NEAR(r->ragdollBlend, 0.5f, 1e-4f);
  r->StopFades();
  Run(0.5f);
  EXPECT_NEAR(r->musclePower, 0.5f, 0.03f);
}

// Five minutes of falls, drags, get-ups and walks, at the game's time scale.
TEST_F(RagdollTest, LongMixedRunStaysSane) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  Run(1.0f);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  float fastest = 0, lowest = 9, restingLowest = 9;
  bool finite = true;
  auto check = [&] {
    for (const auto& b : r->allBones()) {
      finite = finite && IsFinite(b.body->position()) && IsFinite(b.body->velocity());
      fastest = std::max(fastest, glm::length(b.body->velocity()));
      lowest = std::min(lowest, b.body->worldCenterOfMass().y);
    }
  };
  const float minutes = 5.0f;
  const int rounds = int(minutes * 60 / 15);
  for (int round = 0; round < rounds && finite; ++round) {
    // Fall, with a shove.
    r->SetFreeFall(true);
    r->FadeMusclePower(0.05f, 0.8f, 0.1f);
    r->ImpactAllLimbs(Vector3(u(rng) * 3, 0, u(rng) * 3), 0.2f);
    Run(3.0f, check);
    // Drag one bone about.
    const auto& bones = r->allBones();
    RigidBody* dragged = bones[size_t(round) % bones.size()].body.Get();
    const Vector3 pull(u(rng) * 300, 400, u(rng) * 300);
    Run(1.5f, [&] {
      dragged->AddForce(pull);
      check();
    });
    Run(2.0f, check);
    // At rest nothing is left inside the floor.
    restingLowest = std::min(restingLowest, LowestBone(r));
    // Get up and walk.
    r->GetUpWithoutTurning(~0u, 1, 0.8f, 4);
    Run(5.0f, check);
    r->musclePower = 0.8f;
    RigidBody* root = r->walkingRoot();
    const Vector3 walk(u(rng) * 4, 0, u(rng) * 4);
    Run(3.0f, [&] {
      root->SetVelocity(walk);
      check();
    });
    root->SetVelocity(Vector3(0));
    Run(0.5f, check);
  }
  EXPECT_TRUE(finite);
  EXPECT_LT(fastest, 50.0f);
  // Under a falling body's weight a thin limb may press a centimetre or two into the floor
  // for a moment; it never goes through, and lying still nothing is in it.
  EXPECT_GT(lowest, -0.03f) << "nothing sinks through the floor";
  EXPECT_GT(restingLowest, 0.0f);
  std::printf("long run: fastest bone %.2f m/s, lowest centre %.3f m, lowest at rest %.3f m\n", fastest, lowest,
              restingLowest);
}

}  // namespace RagdollTests
