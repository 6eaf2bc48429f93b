// Ropes under load, without rendering. BM_RopeDollHanging: a doll (alive, or dead so that its
// muscles stay still) hung by its chest from a fixed point for 5 minutes of game time;
// counters: the largest gap any rope joint opened over the run and over its last minute (drift
// would grow) and when the largest opened, the kinetic energy of doll and rope over the first and the last second (it must
// fall: the doll comes to rest), and whether any position went non-finite. BM_FiveRopesThreeDolls: five
// ropes, three dolls hanging on three of them, one crate on another, one rope tied between two
// walls; mean and worst physics milliseconds per 60 Hz frame over 3 s. One job worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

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
#include "items/Rope.h"
#include "ragdoll/RagdollController.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;
using Orvik::Action::Rope;
using Orvik::Action::RopeAnchor;

constexpr float kFrame = 1.0f / 60.0f;

RigidBody* Bone(GameObject* doll, const char* name) {
  for (auto* b : doll->GetComponentsInChildren<RigidBody>())
    if (b->gameObject()->name() == name) return b;
  return nullptr;
}

struct Hung {
  GameObject* doll = nullptr;
  Rope* rope = nullptr;
};

Hung HangDoll(float x) {
  Hung h;
  h.doll = Templates::Instantiate("Doll_red", nullptr, Vector3(x, 2.0f, 0), Euler(Vector3(0, 180, 0)));
  World::Get().Step(kFrame);
  RigidBody* chest = Bone(h.doll, "Chest");
  h.rope = Templates::Instantiate("rope")->GetComponent<Rope>();
  if (chest) h.rope->Tie(RopeAnchor::World(chest->position() + Vector3(0, 1.2f, 0)), RopeAnchor::On(chest, chest->position()));
  return h;
}

double Energy(const Hung& h, bool* finite) {
  double e = 0;
  auto add = [&](const RigidBody* b) {
    if (!b) return;
    const Vector3 v = b->velocity();
    if (!IsFinite(v) || !IsFinite(b->position())) *finite = false;
    e += 0.5 * b->mass() * glm::dot(v, v);
  };
  for (auto* b : h.doll->GetComponentsInChildren<RigidBody>()) add(b);
  for (int i = 0; i < h.rope->SegmentCount(); ++i) add(h.rope->Segment(i));
  return e;
}

void BM_RopeDollHanging(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double firstSecond = 0, lastSecond = 0, gap = 0, lastMinuteGap = 0, gapAt = 0;
  bool finite = true;
  const int frames = 60 * 300;
  for (auto _ : state) {
    state.PauseTiming();
    Bench::Room(1.0f);
    Hung h = HangDoll(0);
    firstSecond = lastSecond = gap = lastMinuteGap = 0;
    if (state.range(0) == 0)
      if (auto* c = h.doll->GetComponent<Orvik::Controller::RagdollController>()) c->SetDead();
    state.ResumeTiming();
    for (int f = 0; f < frames; ++f) {
      w.Step(kFrame);
      if (f < 60) firstSecond = std::max(firstSecond, Energy(h, &finite));
      if (f >= frames - 60) lastSecond = std::max(lastSecond, Energy(h, &finite));
      const double g = h.rope->JointGap();
      if (f >= frames - 3600) lastMinuteGap = std::max(lastMinuteGap, g);
      if (g > gap) gapAt = f * kFrame;
      gap = std::max(gap, g);
    }
    state.counters["cuts"] = h.rope->cuts;
  }
  state.counters["maxJointGapCm"] = gap * 100;
  state.counters["maxJointGapLastMinuteCm"] = lastMinuteGap * 100;
  state.counters["maxJointGapAtS"] = gapAt;
  state.counters["energyFirstSecondJ"] = firstSecond;
  state.counters["energyLastSecondJ"] = lastSecond;
  state.counters["allFinite"] = finite ? 1 : 0;
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

void BM_FiveRopesThreeDolls(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double worst = 0, sum = 0;
  int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bench::Room(1.0f);
    for (float x : {-3.0f, 0.0f, 3.0f}) HangDoll(x);
    GameObject* crate = Templates::Instantiate("crate", nullptr, Vector3(6, 1.5f, 0), IdentityRotation());
    Templates::Instantiate("rope")->GetComponent<Rope>()->Tie(
        RopeAnchor::World(Vector3(6, 4.5f, 0)), RopeAnchor::On(crate->GetComponent<RigidBody>(), Vector3(6, 1.8f, 0)));
    Templates::Instantiate("rope")->GetComponent<Rope>()->Tie(RopeAnchor::World(Vector3(-7, 4, 0)),
                                                              RopeAnchor::World(Vector3(-4, 4, 0)));
    for (int f = 0; f < 60; ++f) w.Step(kFrame);
    PhysicsWorld::Get().ResetStats();
    state.ResumeTiming();
    for (int f = 0; f < 180; ++f) {
      const double before = PhysicsWorld::Get().stats().totalMs;
      w.Step(kFrame);
      const double ms = PhysicsWorld::Get().stats().totalMs - before;
      worst = std::max(worst, ms);
      sum += ms;
      ++n;
    }
  }
  state.counters["meanPhysicsMs"] = sum / double(std::max<int64_t>(n, 1));
  state.counters["worstPhysicsMs"] = worst;
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_RopeDollHanging)->ArgName("alive")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FiveRopesThreeDolls)->Unit(benchmark::kMillisecond)->Iterations(2);
