/*
 * Drops two particles from rest through a thin trigger slab onto a solid floor, then checks where
 * they landed and that components on both the emitter and the floor were told of the other object.
 */
#include "engine/physics/PhysicsFixture.h"

#include "engine/render/ParticleSystem.h"

namespace PhysicsTests {

struct ParticleHits : Component {
  std::vector<GameObject*> others;
  void OnParticleCollision(GameObject& other) override { others.push_back(&other); }
};

// Particles stop on real colliders, and both the emitter and the struck object hear of it.
TEST_F(PhysicsTest, ParticlesCollideWithCollidersButNotTriggers) {
  GameObject* floor = Floor();
  auto* floorHits = floor->AddComponent<ParticleHits>();
  // The slab spans y 0.4 to 0.6, between the emitter at 1.5 and the floor's top at 0, so a
  // particle stopped by it would fail the height check below.
  GameObject* trigger = StaticBox("Trigger", Vector3(0, 0.5f, 0), Vector3(4, 0.2f, 4));
  trigger->GetComponent<BoxCollider>()->SetTrigger(true);
  GameObject* emitter = GameObject::Create("Sparks");
  emitter->transform().SetPosition({0, 1.5f, 0});
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0;
  ps->collision = true;
  ps->bounce = 0;
  ps->shape = ParticleShape::Point;
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->simulationSpace = ParticleSimulationSpace::World;
  auto* selfHits = emitter->AddComponent<ParticleHits>();
  Steps(1);
  ps->Emit(2);
  std::vector<ParticleCollisionEvent> events;
  // Ends at the first step that reports events, or after 200 steps (4 s) so a miss cannot hang the
  // test. Both particles start at one point without speed, so they are expected to land in the
  // same step.
  for (int i = 0; i < 200 && ps->GetCollisionEvents(*floor, events) == 0; ++i) ps->Simulate(0.02f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-3f);
  EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-3f);
  ASSERT_FALSE(floorHits->others.empty());
  EXPECT_EQ(floorHits->others.front(), emitter);
  EXPECT_EQ(selfHits->others.front(), floor) << "the trigger above the floor did not stop them";
}

}  // namespace PhysicsTests
