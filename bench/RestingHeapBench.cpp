// What a heap of fragments costs once it has come to rest: three voxel walls knocked to pieces
// (some 110 fragments, kept), then 8 s (60 frames a second) for what fell to settle at the
// walls' feet. Timed: the next 120 frames (World::Step, no rendering), one job worker. Bodies at
// rest are put to sleep by Bullet island by island, so the quiet frames should cost little;
// one body woken at every step keeps its whole island (every body touching it, and what those
// touch) simulated. Counters: the mean and worst quiet frame, the dynamic bodies in the scene
// and how many of them were still awake at the end. ORVIK_BENCH_AWAKE=1 also lists the awake
// bodies with their sleep timers, speeds and thresholds, to see what keeps the island up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "destruction/VoxelObject.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 480;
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
  std::vector<VoxelDestruction::VoxelObject*> walls;
  for (int i = 0; i < 3; ++i) {
    GameObject* wall = Templates::Instantiate("voxel_wall", nullptr, Vector3(-3.0f + 3.0f * float(i), 1, 4),
                                              Quaternion(1, 0, 0, 0));
    if (auto* v = wall ? wall->GetComponent<VoxelDestruction::VoxelObject>() : nullptr) {
      v->destructionGS->timeRemoveDestroy = -1;
      walls.push_back(v);
    }
  }
  for (int i = 0; i < 30; ++i) w.Step(kFrame);
  for (int round = 0; round < 8; ++round) {
    for (auto* v : walls)
      v->AddDestruction(60, v->transform().position() + Vector3(float(round % 3) - 1, float(round / 3) - 1, -0.3f),
                        Vector3(0, 0, -1), 10);
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
  }
  for (int i = 0; i < kSettleFrames; ++i) w.Step(kFrame);
}

void BM_RestingHeap(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double worst = 0, sum = 0;
  int64_t frames = 0;
  int bodies = 0, awake = 0;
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
    w.ForEachObject([&](GameObject& o) {
      auto* b = o.GetComponent<RigidBody>();
      if (!b || b->isKinematic() || !o.activeInHierarchy()) return;
      ++bodies;
      awake += !b->IsSleeping();
    });
    if (std::getenv("ORVIK_BENCH_AWAKE")) {
      btDiscreteDynamicsWorld& dw = PhysicsWorld::Get().dynamicsWorld();
      for (int i = 0; i < dw.getNumCollisionObjects(); ++i) {
        btCollisionObject* co = dw.getCollisionObjectArray()[i];
        auto* rb = btRigidBody::upcast(co);
        if (!rb || co->getUserIndex() != 1 || co->getActivationState() == ISLAND_SLEEPING) continue;
        auto* b = static_cast<RigidBody*>(co->getUserPointer());
        std::printf("awake %s state=%d dt=%.2f v=%.3f w=%.3f thr=%.3f/%.3f mass=%.4f inv=%.1f %.1f %.1f island=%d\n",
                    b->gameObject()->name().c_str(), co->getActivationState(), rb->getDeactivationTime(),
                    rb->getLinearVelocity().length(), rb->getAngularVelocity().length(),
                    rb->getLinearSleepingThreshold(), rb->getAngularSleepingThreshold(), b->mass(),
                    rb->getInvInertiaDiagLocal().x(), rb->getInvInertiaDiagLocal().y(), rb->getInvInertiaDiagLocal().z(),
                    co->getIslandTag());
      }
    }
    state.ResumeTiming();
  }
  state.counters["dynamicBodies"] = bodies;
  state.counters["awakeAtEnd"] = awake;
  state.counters["meanQuietFrameMs"] = sum / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["worstQuietFrameMs"] = worst;
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_RestingHeap)->Unit(benchmark::kMillisecond)->Iterations(1);
