// Frame time of the game dolls standing on a floor, without rendering: one World::Step at
// 60 frames a second and the game's time scale of 1.5 (1.25 fixed steps of 0.02 s a frame on
// average) covers the doll scripts (posture, attachments moving the voxel parts onto their
// bones), the ragdolls' muscles and pins and the physics world's step. One job worker; a
// standing doll schedules no mesh work.
#include <benchmark/benchmark.h>

#include <cmath>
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
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.0f / 60.0f;

void BM_DollsStanding(benchmark::State& state) {
  const int dolls = static_cast<int>(state.range(0));
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  Bench::Room(1.5f);
  const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(dolls))));
  std::vector<RagdollAnimator*> ragdolls;
  for (int i = 0; i < dolls; ++i) {
    GameObject* d = Templates::Instantiate(looks[i % 3], nullptr,
                                           Vector3(float(i % side) * 1.5f, 0, float(i / side) * 1.5f),
                                           Euler(Vector3(0, 180, 0)));
    if (d) ragdolls.push_back(d->GetComponentInChildren<RagdollAnimator>(false));
  }
  // Set up (meshes, fragments, drag handles) and standing still before timing.
  for (int i = 0; i < 120; ++i) w.Step(kFrame);
  double updateMs = 0, physicsMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    w.Step(kFrame);
    updateMs += w.lastFrame().updateMs;
    physicsMs += w.lastFrame().physicsMs;
    ++frames;
  }
  state.counters["updateMsPerFrame"] = updateMs / static_cast<double>(frames);
  state.counters["physicsMsPerFrame"] = physicsMs / static_cast<double>(frames);
  // Timed standing, not lying: every doll's pelvis still at standing height.
  int standing = 0;
  for (RagdollAnimator* r : ragdolls)
    if (const RagdollBone* p = r ? r->FindBone(int(HumanBone::Pelvis)) : nullptr)
      if (p->body && p->body->position().y > 0.8f) ++standing;
  state.counters["standing"] = standing;
  w.Reset();
  Time::timeScale = 1.0f;
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_DollsStanding)->ArgName("dolls")->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(3.0);
