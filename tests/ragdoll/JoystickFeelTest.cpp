#include "ActingFixture.h"

#include <cstdio>

#include "common/InputChannelSO.h"
#include "ragdoll/ActionDragDoll.h"

namespace {

using namespace ActingTests;

// How a doll feels on the stick: it reaches the speed it is told within half a second, turns
// to face a new direction within half a second, stops within half a second of release without
// falling, and its standing foot slides less than 3 cm a step. Figures are printed for the
// record.
class JoystickFeelTest : public ActingTest {
 protected:
  void SetUp() override {
    ActingTest::SetUp();
    doll = SpawnGame(Vector3(0), 0);
    channel = Orvik::Joystick::InputChannelSO::Find("FeelTest");
    doll.move->SetControlRagdoll(channel);
    Run(1.5f);
    ragdoll = doll.controller->GetActionDragDoll()->ragdoll.Get();
    pelvis = Body(ragdoll, HumanBone::Pelvis);
    feet[0] = Body(ragdoll, HumanBone::Foot_L);
    feet[1] = Body(ragdoll, HumanBone::Foot_R);
  }

  // Horizontal pelvis velocity over the last frame.
  float Heading() const {
    const Vector3 f = pelvis->transform().forward();
    return std::atan2(f.x, f.z) * Rad2Deg;
  }
  // Runs until `done` (checked on the pelvis's mean velocity over the last 0.1 s) or `limit`
  // game seconds; the seconds it took, or `limit`.
  template <typename Done>
  float Until(float limit, Done done) {
    const double start = Time::time();
    std::vector<std::pair<double, Vector3>> track = {{start, pelvis->position()}};
    float took = limit;
    Run(limit, [&] {
      const double now = Time::time();
      track.emplace_back(now, pelvis->position());
      size_t i = 0;
      while (i + 1 < track.size() && track[i + 1].first <= now - 0.1) ++i;
      Vector3 v = (track.back().second - track[i].second) / float(std::max(1e-6, now - track[i].first));
      v.y = 0;
      if (took == limit && done(v)) took = float(now - start);
    });
    return took;
  }

  GameDoll doll;
  std::shared_ptr<Orvik::Joystick::InputChannelSO> channel;
  RagdollAnimator* ragdoll = nullptr;
  RigidBody* pelvis = nullptr;
  RigidBody* feet[2] = {nullptr, nullptr};
};

TEST_F(JoystickFeelTest, SpeedTurnStopAndFootSlide) {
  const float speed = doll.move->moveSpeed;
  channel->OnJoystickUpdated({1, 0});
  const float rise = Until(0.8f, [&](Vector3 v) { return v.x >= 0.9f * speed; });

  // A few seconds of walking: each foot's slide while it stands on the floor.
  float worstSlide = 0, slideSum = 0;
  int steps = 0;
  Vector3 planted[2];
  bool down[2] = {false, false};
  Vector3 prev[2] = {feet[0]->position(), feet[1]->position()};
  Run(3.0f, [&] {
    for (int s = 0; s < 2; ++s) {
      const Vector3 p = feet[s]->position();
      Vector3 d = p - prev[s];
      d.y = 0;
      prev[s] = p;
      const bool stance = glm::length(d) / Time::deltaTime() < 0.25f && p.y < 0.1f;
      if (stance && !down[s]) planted[s] = p;
      if (stance) {
        Vector3 slide = p - planted[s];
        slide.y = 0;
        worstSlide = std::max(worstSlide, glm::length(slide));
      }
      if (!stance && down[s]) {
        Vector3 slide = prev[s] - planted[s];
        slide.y = 0;
        slideSum += glm::length(slide);
        ++steps;
      }
      down[s] = stance;
    }
  });

  channel->OnJoystickUpdated({0, 1});
  const float turn = Until(0.8f, [&](Vector3) { return std::abs(DeltaAngle(Heading(), 0)) < 10; });
  Run(1.0f);
  channel->OnJoystickUpdated({0, 0});
  const float stop = Until(1.0f, [&](Vector3 v) { return glm::length(v) < 0.15f; });
  Run(1.0f);

  std::printf("[ feel ] speed %.1f m/s reached in %.2f s; turn 90 deg in %.2f s; stop in %.2f s; "
              "%d steps, foot slide mean %.1f cm, worst %.1f cm\n",
              speed, rise, turn, stop, steps, steps ? 100 * slideSum / float(steps) : 0.0f, 100 * worstSlide);
  EXPECT_LT(rise, 0.5f);
  EXPECT_LT(turn, 0.5f);
  EXPECT_LT(stop, 0.5f);
  EXPECT_GT(steps, 4);
  EXPECT_LT(worstSlide, 0.03f);
  EXPECT_FALSE(doll.controller->GetActionDragDoll()->IsFalling());
  EXPECT_GT(pelvis->position().y, 0.8f) << "still standing";
}

}  // namespace
