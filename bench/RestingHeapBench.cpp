// What a scene costs once everything in it has come to rest: a doll standing beside a voxel
// wall, a TNT barrel between them going off, then 10 s (60 frames a second) for the wall's
// fragments, the doll's pieces and the doll to settle. Timed: the next 120 frames (World::Step,
// no rendering), one job worker. Bodies at rest are put to sleep by Bullet island by island, so
// the quiet frames should cost little; one body woken every step keeps its whole island (every
// body touching it, and what those touch) simulated. Counters: the mean and worst quiet frame,
// the dynamic bodies in the scene and how many of them were still awake at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "items/ExplosiveAction.h"

namespace {

using namespace Engine;
using Orvik::Action::ExplosiveAction;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 600;
constexpr int kQuietFrames = 120;

void BuildAndBreak() {
  World& w = World::Get();
  w.Reset();
  Physics::ResetSettings();
  GameObject* floor = GameObject::Create("Floor");
  floor->SetLayer(6);
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(200, 1, 200));
  Templates::Instantiate("services");
  Templates::Instantiate("sound_manager");
  Templates::Instantiate("Doll_red", nullptr, Vector3(0.6f, 0, 0), Euler(Vector3(0, 180, 0)));
  Templates::Instantiate("voxel_wall", nullptr, Vector3(0, 0.9f, 1.6f), Quaternion(1, 0, 0, 0));
  GameObject* barrel = Templates::Instantiate("tnt_barrel", nullptr, Vector3(-0.3f, 0.4f, 0.8f), Quaternion(1, 0, 0, 0));
  for (int i = 0; i < 30; ++i) w.Step(kFrame);
  barrel->GetComponent<ExplosiveAction>()->ActiveExplosion();
  for (int i = 0; i < kSettleFrames; ++i) w.Step(kFrame);
}

void BM_RestingHeap(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double worst = 0, sum = 0;
  int64_t frames = 0;
  size_t bodies = 0, awake = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BuildAndBreak();
    state.ResumeTiming();
    for (int f = 0; f < kQuietFrames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      w.Step(kFrame);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      sum += ms;
      ++frames;
    }
    state.PauseTiming();
    bodies = awake = 0;
    for (const auto& root : w.activeScene().rootObjects())
      for (RigidBody* b : root->GetComponentsInChildren<RigidBody>()) {
        if (b->isKinematic()) continue;
        ++bodies;
        if (!b->IsSleeping()) ++awake;
      }
    state.ResumeTiming();
  }
  state.counters["dynamicBodies"] = static_cast<double>(bodies);
  state.counters["awakeAtEnd"] = static_cast<double>(awake);
  state.counters["meanQuietFrameMs"] = sum / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["worstQuietFrameMs"] = worst;
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_RestingHeap)->Unit(benchmark::kMillisecond)->Iterations(2);
