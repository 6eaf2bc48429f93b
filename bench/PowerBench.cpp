// The frames of a tornado or a black hole with ten dolls in its reach, without rendering:
// main-thread time of each World::Step (update, the whirl on every bone in the volume, physics)
// over 3 s at 60 frames a second, time scale 1. One job worker. Counters: the mean and the
// worst frame, and the bones the power was pulling on in the last frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.0f / 60.0f;

void BuildScene(int dolls) {
  World& w = World::Get();
  Bench::Room(1.0f);
  const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
  // A ring of dolls round the centre, all inside the volumes of both powers.
  for (int i = 0; i < dolls; ++i) {
    const float a = float(i) * 6.2832f / float(std::max(dolls, 1));
    Templates::Instantiate(looks[i % 3], nullptr, Vector3(std::cos(a) * 0.9f, 0, std::sin(a) * 0.9f),
                           Euler(Vector3(0, float(i) * 36, 0)));
  }
  for (int i = 0; i < 90; ++i) w.Step(kFrame);
}

void BM_PowerWithDolls(benchmark::State& state, const std::string& power, Vector3 at) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double worst = 0, sum = 0;
  int64_t frames = 0;
  size_t freeFall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BuildScene(static_cast<int>(state.range(0)));
    Templates::Instantiate(power, nullptr, at, Quaternion(1, 0, 0, 0));
    state.ResumeTiming();
    for (int f = 0; f < 180; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      w.Step(kFrame);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      sum += ms;
      ++frames;
    }
    state.PauseTiming();
    freeFall = 0;
    for (const auto& root : w.activeScene().rootObjects())
      for (auto* r : root->GetComponentsInChildren<RagdollAnimator>()) freeFall += r->isFreeFall() ? 1 : 0;
    state.ResumeTiming();
  }
  state.counters["meanFrameMs"] = sum / double(std::max<int64_t>(frames, 1));
  state.counters["worstFrameMs"] = worst;
  state.counters["dollsLimp"] = double(freeFall);
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

void BM_TornadoWithDolls(benchmark::State& state) { BM_PowerWithDolls(state, "power_tornado", Vector3(0)); }
// The black hole goes off at 6 s: the 3 s measured are all pull.
void BM_BlackHoleWithDolls(benchmark::State& state) {
  BM_PowerWithDolls(state, "power_black_hole", Vector3(0, 1.2f, 0));
}

}  // namespace

BENCHMARK(BM_TornadoWithDolls)->ArgName("dolls")->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BlackHoleWithDolls)->ArgName("dolls")->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
