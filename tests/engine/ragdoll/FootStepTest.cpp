// Feet that step and plant while the walking root moves: a foot on the floor stays where it
// came down until it lifts again.
#include <algorithm>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "RagdollFixture.h"

namespace RagdollTests {

namespace {

// One foot's time on the floor: where the ankle was when the foot came down, how far it
// travelled along the floor before it lifted, and for how long.
struct Stance {
  Vector3 start{0};
  float slip = 0;
  float seconds = 0;
};

struct Gait {
  std::vector<Stance> stances[2];
  float lift[2] = {0, 0};  // highest ankle above its standing height
  float lowestHead = 9;
  float speed = 0;
};

}  // namespace

class FootStepTest : public RagdollTest {
 protected:
  // Walks a doll at `speed` m/s along +X for `seconds` (after a start-up) and records its
  // feet. Each doll gets a lane of its own: the dolls of earlier cases walk on.
  Gait Walk(float speed, float seconds) {
    Gait g;
    RagdollAnimator* r = SpawnDoll(Vector3(0, 0, 3.0f * float(lanes_++)));
    EXPECT_NE(r, nullptr);
    if (!r) return g;
    Run(1.0f);
    const float standing = std::min(Body(r, HumanBone::Foot_L)->position().y, Body(r, HumanBone::Foot_R)->position().y);
    RigidBody* root = r->walkingRoot();
    const Vector3 command(speed, 0, 0);
    auto drive = [&] { root->SetVelocity(command); };
    drive();
    Run(1.5f, drive);
    // A foot is down while its ankle is within 2 cm of its standing height.
    const float down = standing + 0.02f;
    bool inStance[2] = {false, false};
    const Vector3 start = Body(r, HumanBone::Pelvis)->position();
    const double t0 = Time::time();
    Run(seconds, [&] {
      drive();
      for (int side = 0; side < 2; ++side) {
        const Vector3 p = Body(r, side ? HumanBone::Foot_R : HumanBone::Foot_L)->position();
        g.lift[side] = std::max(g.lift[side], p.y - standing);
        if (p.y <= down) {
          if (!inStance[side]) g.stances[side].push_back({p, 0, 0});
          Stance& s = g.stances[side].back();
          s.slip = std::max(s.slip, glm::length(Vector3(p.x - s.start.x, 0, p.z - s.start.z)));
          s.seconds += 1.0f / 60.0f * Time::timeScale;
        }
        inStance[side] = p.y <= down;
      }
      g.lowestHead = std::min(g.lowestHead, Body(r, HumanBone::Head)->position().y);
    });
    // The first and last stances are cut by the start and end of the run.
    for (auto& s : g.stances) {
      if (!s.empty()) s.erase(s.begin());
      if (!s.empty()) s.pop_back();
    }
    const Vector3 travelled = Body(r, HumanBone::Pelvis)->position() - start;
    g.speed = travelled.x / float(Time::time() - t0);
    return g;
  }
  int lanes_ = 0;
};

TEST_F(FootStepTest, StanceFootStaysPutWhileTheDollWalks) {
  struct Case {
    float speed;
    float maxSlip;  // metres a planted foot may slide during one stance
  };
  for (const Case c : {Case{1.2f, 0.05f}, Case{5.0f, 0.08f}}) {
    SCOPED_TRACE(c.speed);
    const Gait g = Walk(c.speed, 6.0f);
    EXPECT_NEAR(g.speed, c.speed, 0.12f * c.speed) << "the body keeps up";
    EXPECT_GT(g.lowestHead, 1.3f) << "upright";
    for (int side = 0; side < 2; ++side) {
      const auto& st = g.stances[side];
      // Both feet take turns, step after step.
      EXPECT_GE(st.size(), 3u) << (side ? "right" : "left") << " foot plants";
      EXPECT_GT(g.lift[side], 0.05f) << (side ? "right" : "left") << " foot clears the floor";
      float worst = 0, sum = 0, time = 0;
      for (const auto& s : st) {
        worst = std::max(worst, s.slip);
        sum += s.slip;
        time += s.seconds;
      }
      const float n = float(std::max<size_t>(1, st.size()));
      std::printf("%.1f m/s %s foot: %zu stances of %.2f s, slip mean %.3f max %.3f m, lift %.3f m, body %.2f m/s\n",
                  c.speed, side ? "right" : "left", st.size(), time / n, sum / n, worst, g.lift[side], g.speed);
      EXPECT_LT(worst, c.maxSlip) << (side ? "right" : "left") << " foot slides";
    }
  }
}

// A planted foot is held to the floor by carrying the weight the hip pin takes off it; once
// the doll stops or goes limp, each foot weighs what it weighs again.
TEST_F(FootStepTest, FeetGetTheirOwnMassBackWhenTheDollStopsOrFalls) {
  for (const bool fall : {false, true}) {
    SCOPED_TRACE(fall ? "falls" : "stops");
    RagdollAnimator* r = SpawnDoll(Vector3(0, 0, 3.0f * float(lanes_++)));
    ASSERT_NE(r, nullptr);
    Run(1.0f);
    RigidBody* feet[2] = {Body(r, HumanBone::Foot_L), Body(r, HumanBone::Foot_R)};
    auto heaviest = [&] {
      float m = 0;
      for (RigidBody* f : feet) m = std::max(m, 1.0f / f->handle()->getInvMass() / f->mass());
      return m;
    };
    float loaded = 0;
    Run(2.0f, [&] {
      r->walkingRoot()->SetVelocity(Vector3(1.2f, 0, 0));
      loaded = std::max(loaded, heaviest());
    });
    EXPECT_GT(loaded, 2.0f) << "a planted foot carries weight";
    if (fall)
      r->SetFreeFall(true);
    else
      r->walkingRoot()->SetVelocity(Vector3(0));
    Run(0.05f);
    EXPECT_NEAR(heaviest(), 1.0f, 1e-3f);
  }
}

}  // namespace RagdollTests
