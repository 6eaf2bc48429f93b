// Ten weapons, one of each kind, on automatic fire at three game dolls for 30 s of game time
// in a closed room, without rendering: per frame (60 a second at the game's time scale of 1.5)
// the update (weapons, projectiles, effects, dolls, carving) plus physics, on one job worker.
// Reported (fire 1; fire 0 is the same scene with the triggers left alone): p50, p95 and max of that per-frame time, the worst frame over the median, and the
// object count at the start of the fire, its peak and at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "common/LayerGame.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "items/DraggerItem.h"
#include "items/ProjectilesAction.h"

namespace {

using namespace Engine;
using Orvik::Utils::LayerGame;

constexpr float kFrame = 1.0f / 60.0f;

void Slab(const Vector3& pos, const Vector3& size, int layer) {
  GameObject* o = GameObject::Create("Slab");
  o->SetLayer(layer);
  o->transform().SetPosition(pos);
  o->AddComponent<BoxCollider>()->SetSize(size);
}

void BM_TenWeaponsAutoFire(benchmark::State& state) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  for (auto _ : state) {
    w.Reset();
    Templates::ClearCache();
    Physics::ResetSettings();
    Time::Reset();
    Time::timeScale = 1.5f;
    // The sandbox's room: 22 x 10 x 20 m.
    Slab(Vector3(0, -0.5f, 4), Vector3(22, 1, 20), LayerGame::Floor);
    Slab(Vector3(0, 9.5f, 4), Vector3(22, 1, 20), LayerGame::Wall_Ceil);
    Slab(Vector3(0, 4.5f, 14.5f), Vector3(22, 10, 1), LayerGame::Wall_Ceil);
    Slab(Vector3(0, 4.5f, -6.5f), Vector3(22, 10, 1), LayerGame::Wall_Ceil);
    Slab(Vector3(-11.5f, 4.5f, 4), Vector3(1, 10, 20), LayerGame::Wall_Ceil);
    Slab(Vector3(11.5f, 4.5f, 4), Vector3(1, 10, 20), LayerGame::Wall_Ceil);
    Templates::Instantiate("services");
    const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
    std::vector<Vector3> targets;
    for (int i = 0; i < 3; ++i) {
      const Vector3 at(-1.5f + 1.5f * static_cast<float>(i), 0, 4);
      Templates::Instantiate(looks[i], nullptr, at, Euler(Vector3(0, 180, 0)));
      targets.push_back(at + Vector3(0, 1.2f, 0));
    }
    const char* weapons[] = {"pistol",       "rifle", "shotgun",      "sniper",      "flamethrower",
                             "acid_sprayer", "bow",   "bouncing_gun", "gravity_gun", "yondu"};
    std::vector<Orvik::Action::ProjectilesAction*> guns;
    for (int i = 0; i < 10; ++i) {
      const Vector3 at(-4.5f + static_cast<float>(i), 1.2f, i % 2 ? 0.5f : 1.0f);
      GameObject* o = Templates::Instantiate(std::string("firearm_") + weapons[i], nullptr, at, Quaternion(1, 0, 0, 0));
      if (!o) continue;
      auto* gun = o->GetComponentInChildren<Orvik::Action::ProjectilesAction>(true);
      if (auto* body = o->GetComponent<RigidBody>()) {
        body->SetUseGravity(false);
        body->SetConstraints(RigidbodyConstraints::FreezeAll);
      }
      const Vector3 target = targets[static_cast<size_t>(i % 3)];
      if (auto* item = o->GetComponent<Orvik::Action::DraggerItem>()) item->ForceLookUp(target);
      gun->SetPositionToShoot(target);
      guns.push_back(gun);
    }
    for (int i = 0; i < 120; ++i) w.Step(kFrame);  // meshes built, dolls standing
    if (state.range(0))
      for (auto* g : guns) g->IsAutoFire = true;
    const size_t start = w.objectCount();
    size_t peak = start;
    std::vector<double> ms;
    const int frames = static_cast<int>(30.0f / (kFrame * Time::timeScale));
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      w.Step(kFrame);
      ms.push_back(w.lastFrame().updateMs + w.lastFrame().physicsMs);
      peak = std::max(peak, w.objectCount());
    }
    int shots = 0;
    for (auto* g : guns) shots += g->ShotCount();
    const size_t end = w.objectCount();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double p50 = sorted[sorted.size() / 2], p95 = sorted[sorted.size() * 95 / 100], worst = sorted.back();
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["max_ms"] = worst;
    state.counters["max_over_median"] = worst / p50;
    state.counters["frames_over_3x_median"] =
        static_cast<double>(std::count_if(ms.begin(), ms.end(), [&](double v) { return v > 3 * p50; }));
    state.counters["objects_start"] = static_cast<double>(start);
    state.counters["objects_peak"] = static_cast<double>(peak);
    state.counters["objects_end"] = static_cast<double>(end);
    state.counters["shots"] = shots;
  }
  w.Reset();
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

// fire 0: the same room, dolls and weapons with the triggers left alone, for comparison.
BENCHMARK(BM_TenWeaponsAutoFire)->ArgName("fire")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
