// Physics step time for capsule dolls standing and lying on a floor: the fixed update (the
// ragdolls' muscles and pins) plus the physics world's step, per fixed step of 0.02 s, one
// thread.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace {

using namespace Engine;

constexpr float kDt = 0.02f;

// lying: 0 standing, 1 lying (after free fall), 2 walking at 1.4 m/s (with the feet planting).
void BM_RagdollStep(benchmark::State& state) {
  const int dolls = static_cast<int>(state.range(0));
  const bool lying = state.range(1) == 1;
  const bool walking = state.range(1) == 2;
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  World& w = World::Get();
  w.Reset();
  Physics::ResetSettings();
  Time::timeScale = 1.0f;
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(200, 1, 200));
  std::vector<RagdollAnimator*> all;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(dolls))));
  for (int i = 0; i < dolls; ++i) {
    GameObject* d = Templates::Instantiate("capsule_doll", nullptr, Vector3((i % side) * 2.0f, 0, (i / side) * 2.0f),
                                           Quaternion(1, 0, 0, 0));
    all.push_back(d->GetComponent<RagdollAnimator>());
  }
  for (int i = 0; i < 50; ++i) w.Step(kDt);
  // All at one speed, so none catches up with the doll ahead of it.
  auto walk = [&] {
    for (auto* r : all)
      if (RigidBody* root = r->walkingRoot()) root->SetVelocity(Vector3(1.4f, 0, 0));
  };
  if (walking)
    for (int i = 0; i < 50; ++i) {
      walk();
      w.Step(kDt);
    }
  if (lying) {
    for (auto* r : all) r->SetFreeFall(true);
    for (int i = 0; i < 200; ++i) w.Step(kDt);
  }
  double physicsMs = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    if (walking) walk();
    w.Step(kDt);
    physicsMs += w.lastFrame().physicsMs;
    ++steps;
  }
  state.counters["physicsMsPerStep"] = physicsMs / static_cast<double>(steps);
  state.counters["bodies"] = dolls * 14;
  w.Reset();
}

}  // namespace

BENCHMARK(BM_RagdollStep)
    ->ArgNames({"dolls", "lying"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({30, 1})
    ->Args({1, 2})
    ->Args({10, 2})
    ->Args({30, 2})
    ->Unit(benchmark::kMillisecond);
