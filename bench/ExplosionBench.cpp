// The frames of a chain of four TNT barrels going off among three standing dolls and 300 loose
// fragments, without rendering: main-thread time of each World::Step (the frame loop at 60 frames
// a second, the game's time scale of 1.5) from the first barrel's trigger until the chain is
// over. The blast frames carry the damage pass (every bone and model in reach), the effects and
// the sound; 0.05 s later come the push frames (every loose body in reach, the chaining).
// One job worker. Counters: the worst frame that carried a blast, the worst frame of the
// chain, the mean frame, and the bodies left in the scene once it is over.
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
#include "BenchWorld.h"

namespace {

using namespace Engine;
using Orvik::Action::ExplosiveAction;

constexpr float kFrame = 1.0f / 60.0f;

// The scene with `dolls` dolls, settled; returns the barrels in chain order.
std::vector<ExplosiveAction*> BuildScene(int dolls) {
  World& w = World::Get();
  Bench::Room(1.5f);
  Templates::Instantiate("sound_manager");
  const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
  for (int i = 0; i < dolls; ++i)
    Templates::Instantiate(looks[i], nullptr, Vector3(float(i) * 1.6f - 1.6f, 0, 0), Euler(Vector3(0, 180, 0)));
  // Loose pieces of what earlier blasts and shots broke off, lying about where the blasts reach.
  for (int i = 0; i < 300; ++i) {
    GameObject* piece = GameObject::Create("Fragment");
    piece->SetLayer(15);
    piece->transform().SetPosition(Vector3(float(i % 30) * 0.2f - 3.0f, 0.06f + float(i / 150) * 0.13f,
                                           -1.0f + float((i / 30) % 5) * 0.25f));
    piece->AddComponent<BoxCollider>()->SetSize(Vector3(0.12f));
    piece->AddComponent<RigidBody>()->SetMass(0.15f);
  }
  std::vector<ExplosiveAction*> barrels;
  for (int i = 0; i < 4; ++i) {
    GameObject* b = Templates::Instantiate("tnt_barrel", nullptr, Vector3(float(i) * 2.2f - 3.3f, 0.4f, 1.0f),
                                           Quaternion(1, 0, 0, 0));
    barrels.push_back(b->GetComponent<ExplosiveAction>());
  }
  for (int i = 0; i < 120; ++i) w.Step(kFrame);
  return barrels;
}

void BM_BarrelChainAmongDolls(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double worstBlast = 0, worstAny = 0, sumFrames = 0;
  int64_t frames = 0, blasts = 0;
  size_t bodies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ExplosiveAction*> barrels = BuildScene(static_cast<int>(state.range(0)));
    int wentOff = 0;
    for (ExplosiveAction* b : barrels) b->explodeListeners.Subscribe([&wentOff] { ++wentOff; });
    state.ResumeTiming();
    barrels.front()->ActiveExplosion();
    for (int f = 0; f < 90; ++f) {
      const int before = wentOff;
      const auto t0 = std::chrono::steady_clock::now();
      w.Step(kFrame);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worstAny = std::max(worstAny, ms);
      if (wentOff > before) worstBlast = std::max(worstBlast, ms);
      sumFrames += ms;
      ++frames;
    }
    blasts += wentOff;
    state.PauseTiming();
    bodies = 0;
    for (const auto& root : w.activeScene().rootObjects()) bodies += root->GetComponentsInChildren<RigidBody>().size();
    state.ResumeTiming();
  }
  state.counters["bodiesAfter"] = static_cast<double>(bodies);
  state.counters["worstBlastFrameMs"] = worstBlast;
  state.counters["worstFrameMs"] = worstAny;
  state.counters["meanFrameMs"] = sumFrames / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["barrelsGoneOff"] = static_cast<double>(blasts) / static_cast<double>(state.iterations());
  w.Reset();
  Time::timeScale = 1.0f;
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

// With no dolls the same chain shows what the dolls' own destruction adds.
BENCHMARK(BM_BarrelChainAmongDolls)->ArgName("dolls")->Arg(3)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
