/*
 * Advances particle systems by hand in fixed time steps and checks how many particles live, where
 * they are and what they hit; the last test draws particles and a line. AddSystem turns off steady
 * emission and fixes the random seed, so particles come only from bursts and Emit calls and their
 * counts can be exact. Because Simulate drives a system directly, the world is stepped only to
 * wake components or to draw.
 */
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFixture.h"

namespace RenderTest {

class ParticleLineTest : public RenderFixture {
 protected:
  ParticleSystem* AddSystem(const Vector3& pos = {0, 0, 0}) {
    GameObject* o = GameObject::Create("Particles");
    o->transform().SetPosition(pos);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->randomSeed = 7;
    return ps;
  }
};

// Counts the calls and keeps the latest partner, so a test can tell how often each side was told
// and about whom. The pointer is not owned and is good only while that object exists.
class CollisionCounter : public Component {
 public:
  int hits = 0;
  GameObject* last = nullptr;
  void OnParticleCollision(GameObject& other) override {
    ++hits;
    last = &other;
  }
};

TEST_F(ParticleLineTest, BurstsLiveTheirLifetimeAndFallUnderGravity) {
  ParticleSystem* ps = AddSystem({0, 5, 0});
  // 20 particles start at 0 s and 10 at 0.5 s, each living 1 s. So 20 live at 0.1 s, all 30 at 0.6
  // s, the later 10 at 1.2 s, and none at 1.8 s because those ended at 1.5 s.
  ps->bursts = {{0, 20}, {0.5f, 10}};
  ps->startLifetime = {1, 1};
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->looping = false;
  ps->duration = 1;
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->Play();
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 20);
  for (int i = 0; i < 5; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 30);
  // A fall of 0.6 s covers 0.5 * 9.81 * 0.36 = 1.77 m, from 5 down to about 3.23; the extra 0.3
  // allows for coarse steps.
  EXPECT_LT(ps->particles()[0].position.y, 5 - 0.5f * 9.81f * 0.36f + 0.3f);
  for (int i = 0; i < 6; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 10);  // the first burst is gone after 1 s
  for (int i = 0; i < 6; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleLineTest, LocalParticlesFollowTheEmitterAndWorldOnesStay) {
  for (auto space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
    World::Get().Reset();
    ParticleSystem* ps = AddSystem();
    ps->simulationSpace = space;
    ps->startSpeed = {0, 0};
    ps->shape = ParticleShape::Point;
    ps->Play();
    ps->Emit(1);
    // Moved after the particle was born at the origin, which is what tells the spaces apart.
    ps->transform().SetPosition({3, 0, 0});
    ps->Simulate(0.01f);
    const float x = ps->WorldPosition(ps->particles()[0]).x;
    EXPECT_NEAR(x, space == ParticleSimulationSpace::Local ? 3.0f : 0.0f, 1e-4f);
  }
}

TEST_F(ParticleLineTest, CollisionsReportPointNormalAndBothObjects) {
  ParticleSystem* ps = AddSystem({0, 1, 0});
  auto* selfCounter = ps->gameObject()->AddComponent<CollisionCounter>();
  GameObject* ground = GameObject::Create("Ground");
  auto* groundCounter = ground->AddComponent<CollisionCounter>();
  ps->collision = true;
  ps->bounce = 0;
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->shape = ParticleShape::Point;
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->collisionPlanes.push_back({Vector3(0, 1, 0), 0, ground});
  World::Get().Step(0.0f);  // wakes the components
  ps->Emit(3);
  std::vector<ParticleCollisionEvent> events;
  // The loop ends at the first step with a hit; the limit makes a missed plane fail the test
  // instead of hanging it. Falling 1 m takes about 0.45 s, some 23 steps.
  int steps = 0;
  while (ps->GetCollisionEvents(*ground, events) == 0 && steps++ < 100) ps->Simulate(0.02f);
  // All three start at rest from one point, so they land in the same step.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NEAR(events[0].intersection.y, 0, 1e-4f);
  EXPECT_EQ(events[0].normal, Vector3(0, 1, 0));
  EXPECT_LT(events[0].velocity.y, 0);
  EXPECT_EQ(groundCounter->hits, 1);  // once per step, not per particle
  EXPECT_EQ(groundCounter->last, ps->gameObject());
  EXPECT_EQ(selfCounter->last, ground);
  EXPECT_GT(ps->particles()[0].position.y, -1e-3f);  // stopped at the plane
}

TEST_F(ParticleLineTest, CollisionQueryHookStandsInForColliders) {
  GameObject* wall = GameObject::Create("Wall");
  // The hook is static and shared by all systems. It is put back before the asserts, since a
  // failing ASSERT returns at once and would leave this lambda in place for later tests.
  const auto previous = ParticleSystem::collisionQuery;
  ParticleSystem::collisionQuery = [wall](const Vector3& a, const Vector3& b, int, ParticleCollisionHit& hit) {
    // A wall at z = 2, met only when moving towards +Z, which also keeps the divisor above zero.
    // From z = 1.9 to 2.1 the factor is 0.1 / 0.2 = 0.5, the halfway point.
    if (a.z < 2 && b.z >= 2) {
      hit.point = a + (b - a) * ((2 - a.z) / (b.z - a.z));
      hit.normal = {0, 0, -1};
      hit.object = wall;
      return true;
    }
    return false;
  };
  ParticleSystem* ps = AddSystem();
  ps->collision = true;
  ps->shape = ParticleShape::Point;
  ps->startSpeed = {10, 10};
  ps->transform().SetEulerAngles({90, 0, 0});  // up axis turned to +Z
  ps->Play();
  ps->Emit(1);
  std::vector<ParticleCollisionEvent> events;
  // At 10 m/s a step covers 0.2 m, so the wall is due after about 10 of the 30 steps.
  for (int i = 0; i < 30 && ps->GetCollisionEvents(*wall, events) == 0; ++i) ps->Simulate(0.02f);
  ParticleSystem::collisionQuery = previous;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events[0].intersection.z, 2, 1e-3f);
  EXPECT_EQ(events[0].normal, Vector3(0, 0, -1));
}

TEST_F(ParticleLineTest, ParticlesAndLinesAreDrawn) {
  AddCamera({0, 0, -5}, {0, 0, 0});
  ParticleSystem* ps = AddSystem({-1, 0, 0});
  ps->startColor = Color(1, 0, 0, 1);
  ps->startSize = {0.8f, 0.8f};
  ps->startSpeed = {0, 0};
  ps->shape = ParticleShape::Point;
  ps->Play();
  ps->Emit(1);
  GameObject* lo = GameObject::Create("Line");
  auto* line = lo->AddComponent<LineRenderer>();
  line->SetPositions({{1, -1.5f, 0}, {1, 1.5f, 0}});
  line->startWidth = line->endWidth = 0.2f;
  line->startColor = line->endColor = Color(0, 1, 0, 1);
  Draw();
  Save("particles_lines");
  Camera* cam = Camera::main();
  EXPECT_TRUE(Reddish(At(cam->WorldToScreenPoint({-1, 0, 0}))));
  const Rgb onLine = At(cam->WorldToScreenPoint({1, 0, 0}));
  // The line is 0.2 wide around x = 1, so it ends at 1.1 and 1.4 is well clear of it.
  const Rgb beside = At(cam->WorldToScreenPoint({1.4f, 0, 0}));
  EXPECT_TRUE(Greenish(onLine));
  EXPECT_FALSE(Greenish(beside));
}

}  // namespace RenderTest
