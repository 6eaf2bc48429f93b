// A frame of heavy cutting, without rendering: three game dolls lying on a floor, each with a
// spinning saw blade dragged into it that hits it every physics step (the receiver's machine
// hit: HP, carving, blood), among 300 live fragments knocked out of voxel walls. One World::Step
// at 60 frames a second and the game's time scale of 1.5, one job worker. Arg 0 runs the same
// scene without the hits, so the difference is what the hits cost the main thread. Arg 2 0 leaves
// the walls and their fragments out: the dolls' own debris only.
// Counters: update and physics milliseconds per frame, the hit call's milliseconds, the bodies
// (and how many of them are awake at the end) and the live fragments at the start, at their
// peak and at the end. Main-thread time per hit is the hit call plus the update milliseconds
// the hits add per frame (against the same scene without hits) over the hits per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "common/vDamage.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelObject.h"
#include "destruction/VoxelStruct.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "items/DraggerItem.h"
#include "items/StabbingAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/RagdollController.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;

constexpr float kFrame = 1.0f / 60.0f;

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Released pre-cut fragments and fragment pieces (named "... Fragment"; plain debris keeps the
// name when it drops its VoxelStruct).
int LiveFragments() {
  int n = 0;
  World::Get().ForEachObject([&n](GameObject& o) {
    if (!o.activeInHierarchy() || !o.GetComponent<RigidBody>()) return;
    if (o.GetComponent<VoxelDestruction::VoxelFragment>() || o.name().ends_with(" Fragment")) ++n;
  });
  return n;
}

// Each physics step it hits one bone of each doll, bone after bone, with a saw's numbers.
class SawHits : public Component {
 public:
  std::vector<Orvik::Action::Receiver::ActionRagdollDamageReciver*> receivers;
  std::vector<std::vector<Ref<LimbContactReporter>>> limbs;
  bool hitting = false;
  int step = 0;
  int64_t hits = 0;
  double callMs = 0;

  void FixedUpdate() override {
    if (!hitting) return;
    ++step;
    for (size_t d = 0; d < receivers.size(); ++d) {
      auto& bones = limbs[d];
      if (bones.empty() || !receivers[d]) continue;
      LimbContactReporter* limb = bones[static_cast<size_t>(step) % bones.size()].Get();
      if (!limb) continue;
      Orvik::Action::vDamage damage;
      damage.damageValue = 5;
      damage.damageValuePerSec = 0;
      damage.hitPosition = limb->transform().position();
      const double t0 = NowMs();
      receivers[d]->RagdAnim_OnReviceDamageMachine(*limb, damage, 5, Vector3(0, -1, 0), true);
      callMs += NowMs() - t0;
      ++hits;
    }
  }
};

void BM_DollsCutBySpinningBlades(benchmark::State& state) {
  const bool hitting = state.range(0) != 0;
  const bool withWalls = state.range(1) != 0;
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  Bench::Room(1.5f);

  // The fragments: walls knocked to pieces away from the dolls, kept until the end.
  std::vector<VoxelDestruction::VoxelObject*> walls;
  const int wallCount = withWalls ? 9 : 0;
  for (int i = 0; i < wallCount; ++i) {
    GameObject* wall = Templates::Instantiate("voxel_wall", nullptr, Vector3(-13.5f + 3.0f * float(i), 1, 12),
                                              Quaternion(1, 0, 0, 0));
    if (auto* v = wall ? wall->GetComponent<VoxelDestruction::VoxelObject>() : nullptr) {
      v->destructionGS->timeRemoveDestroy = -1;
      walls.push_back(v);
    }
  }
  for (int i = 0; i < 30; ++i) w.Step(kFrame);
  for (int round = 0; round < 8 && LiveFragments() < 300; ++round) {
    for (auto* v : walls)
      v->AddDestruction(60, v->transform().position() + Vector3(float(round % 3) - 1, float(round / 3) - 1, -0.3f),
                        Vector3(0, 0, -1), 10);
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
  }

  auto* hitter = GameObject::Create("Hits")->AddComponent<SawHits>();
  const char* looks[] = {"Doll_red", "Doll_blue", "Doll_green"};
  std::vector<Orvik::Action::DraggerItem*> saws;
  std::vector<GameObject*> dolls;
  for (int i = 0; i < 3; ++i) {
    const Vector3 at(float(i) * 2.5f, 0, 0);
    GameObject* d = Templates::Instantiate(looks[i], nullptr, at, Euler(Vector3(0, 180, 0)));
    dolls.push_back(d);
    GameObject* saw = Templates::Instantiate("saw_blade", nullptr, at + Vector3(0, 0.6f, 0), Quaternion(1, 0, 0, 0));
    if (auto* item = saw ? saw->GetComponent<Orvik::Action::DraggerItem>() : nullptr) saws.push_back(item);
  }
  // Set up and lying before timing; the saws held spinning in the dolls.
  auto holdSaws = [&] {
    for (size_t i = 0; i < saws.size(); ++i)
      if (saws[i]) saws[i]->OnDraggerItem(Vector3(float(i) * 2.5f, 0.3f, 0));
  };
  for (int i = 0; i < 90; ++i) {
    holdSaws();
    w.Step(kFrame);
  }
  for (GameObject* d : dolls) {
    using Orvik::Action::Receiver::ActionRagdollDamageReciver;
    auto* receiver = d ? d->GetComponentInChildren<ActionRagdollDamageReciver>(false) : nullptr;
    hitter->receivers.push_back(receiver);
    hitter->limbs.emplace_back();
    if (!d) continue;
    if (auto* r = d->GetComponentInChildren<RagdollAnimator>(false)) r->SetFreeFall(true);
    for (auto* limb : d->GetComponentsInChildren<LimbContactReporter>(false)) hitter->limbs.back().emplace_back(limb);
  }
  hitter->hitting = hitting;

  const int startFragments = LiveFragments();
  int peakFragments = startFragments;
  double updateMs = 0, physicsMs = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    holdSaws();
    w.Step(kFrame);
    updateMs += w.lastFrame().updateMs;
    physicsMs += w.lastFrame().physicsMs;
    ++frames;
    if (frames % 20 == 0) peakFragments = std::max(peakFragments, LiveFragments());
  }
  const double perFrame = 1.0 / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["updateMsPerFrame"] = updateMs * perFrame;
  state.counters["physicsMsPerFrame"] = physicsMs * perFrame;
  state.counters["hitsPerFrame"] = static_cast<double>(hitter->hits) * perFrame;
  state.counters["callMsPerHit"] = hitter->hits ? hitter->callMs / static_cast<double>(hitter->hits) : 0;
  state.counters["fragmentsStart"] = startFragments;
  state.counters["fragmentsPeak"] = peakFragments;
  state.counters["fragmentsEnd"] = LiveFragments();
  int awake = 0, bodies = 0;
  World::Get().ForEachObject([&](GameObject& o) {
    if (auto* b = o.GetComponent<RigidBody>(); b && o.activeInHierarchy()) {
      ++bodies;
      awake += !b->IsSleeping();
    }
  });
  state.counters["bodiesAwake"] = awake;
  state.counters["bodies"] = bodies;
  w.Reset();
  Time::timeScale = 1.0f;
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

// A fixed run of 400 frames (10 s of game time): the dolls are cut to pieces within it.
BENCHMARK(BM_DollsCutBySpinningBlades)
    ->ArgNames({"hits", "walls"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
