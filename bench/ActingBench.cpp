// Ten game dolls on auto attack fighting each other for 60 s of game time (a third with knives,
// a third with pistols, the rest with fists), without rendering:
// one World::Step at 60 frames a second and the game's time scale of 1.5 covers the dolls'
// minds, walks, strikes and what they set off (posture, ragdoll muscles, voxel damage jobs),
// and the physics step. One job worker. The mind's share is timed apart: every doll's decision
// at the state the fight ended in, times the decisions a frame brings (each doll decides every
// `time_refresh` seconds).
#include <benchmark/benchmark.h>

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
#include "engine/core/SceneManager.h"
#include "ragdoll/RagdollAI.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollEquipment.h"
#include "ragdoll/ActionDragDoll.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFightSeconds = 60;

void BM_DollsFighting(benchmark::State& state) {
  const int dolls = static_cast<int>(state.range(0));
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  double updateMs = 0, physicsMs = 0, worstMs = 0, aiMs = 0;
  int64_t frames = 0;
  int standingAtEnd = 0, deadAtEnd = 0, armed = 0, bodiesAtEnd = 0;
  double sliceMs[6] = {0, 0, 0, 0, 0, 0};
  int64_t sliceFrames[6] = {0, 0, 0, 0, 0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    Bench::Room(1.5f);
    const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
    std::vector<Orvik::Controller::RagdollController*> list;
    armed = 0;
    for (int i = 0; i < dolls; ++i) {
      // Two rows facing each other, a few metres apart.
      const float x = float(i / 2) * 1.6f - 4, z = i % 2 ? 1.5f : -1.5f;
      GameObject* d = Templates::Instantiate(looks[i % 3], nullptr, Vector3(x, 0, z), Euler(0, i % 2 ? 180 : 0, 0));
      if (auto* c = d ? d->GetComponent<Orvik::Controller::RagdollController>() : nullptr) list.push_back(c);
    }
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    // A third fight with knives, a third with pistols, the rest with their fists.
    for (size_t i = 0; i < list.size(); ++i) {
      if (i % 3 == 0) continue;
      auto* hand = list[i]->GetRagdollEquipment();
      GameObject* hips = list[i]->GetActionDragDoll()->GetRootBone();
      if (!hand || !hips) continue;
      hand->SetCanClaim();
      Templates::Instantiate(i % 3 == 1 ? "knife" : "firearm_pistol", nullptr,
                             hips->transform().position() + Vector3(0, -0.6f, 0), Quaternion(1, 0, 0, 0));
    }
    for (int i = 0; i < 30; ++i) w.Step(kFrame);
    for (auto* c : list) {
      if (auto* hand = c->GetRagdollEquipment(); hand && hand->HasWeapon()) ++armed;
      c->SetAutoAttack();
    }
    state.ResumeTiming();
    const double begin = Time::time(), end = begin + kFightSeconds;
    while (Time::time() < end) {
      w.Step(kFrame);
      const int tenth = std::min(5, int((Time::time() - begin) / 10));
      sliceMs[tenth] += w.lastFrame().physicsMs + w.lastFrame().updateMs;
      ++sliceFrames[tenth];
      const double frameMs = w.lastFrame().updateMs + w.lastFrame().physicsMs;
      updateMs += w.lastFrame().updateMs;
      physicsMs += w.lastFrame().physicsMs;
      worstMs = std::max(worstMs, frameMs);
      ++frames;
    }
    state.PauseTiming();
    std::vector<Orvik::Ragdoll::RagdollAI*> minds;
    for (auto* c : Orvik::Controller::RagdollController::ragdoll_list)
      if (auto* ai = c->GetRagdollAI()) minds.push_back(ai);
    constexpr int kRepeats = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRepeats; ++r)
      for (auto* ai : minds) ai->Decide();
    const double allDecideMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kRepeats;
    const float refresh = minds.empty() ? 0.5f : minds.front()->time_refresh;
    aiMs += allDecideMs * (kFrame * Time::timeScale / refresh);
    standingAtEnd = deadAtEnd = 0;
    bodiesAtEnd = 0;
    for (auto& root : w.activeScene().rootObjects())
      bodiesAtEnd += int(root->GetComponentsInChildren<RigidBody>(false).size());
    for (auto* c : Orvik::Controller::RagdollController::ragdoll_list) {
      if (c->is_dead) ++deadAtEnd;
      if (auto* p = c->GetActionDragDoll(); p && !p->IsFalling()) ++standingAtEnd;
    }
    state.ResumeTiming();
  }
  const double n = static_cast<double>(frames);
  state.counters["updateMsPerFrame"] = updateMs / n;
  state.counters["physicsMsPerFrame"] = physicsMs / n;
  state.counters["worstFrameMs"] = worstMs;
  state.counters["aiMsPerFrame"] = aiMs / static_cast<double>(state.iterations());
  state.counters["standingAtEnd"] = standingAtEnd;
  state.counters["deadAtEnd"] = deadAtEnd;
  state.counters["armed"] = armed;
  // Frame cost over each 10 s of the fight.
  for (int i = 0; i < 6; ++i)
    state.counters["ms_" + std::to_string(i * 10) + "s"] = sliceFrames[i] ? sliceMs[i] / double(sliceFrames[i]) : 0;
  state.counters["bodiesAtEnd"] = bodiesAtEnd;
  w.Reset();
  Time::timeScale = 1.0f;
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_DollsFighting)->ArgName("dolls")->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
