// A doll being hit: the main-thread time of one damaging contact on a standing game doll,
// from the limb's contact report through the damage receiver (bone HP, carving started,
// blood effect, sound) and the update part of the frames until the struck part's mesh is
// rebuilt. The contact is a real one (a box with a crate's damage numbers striking the chest),
// replayed on each part of the doll in turn at the part's centre; a fresh doll every 14 hits.
// One job worker; no rendering.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "destruction/VoxelDestructAction.h"
#include "destruction/VoxelObject.h"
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
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "BenchWorld.h"

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Doll {
  GameObject* root = nullptr;
  RagdollAnimator* ragdoll = nullptr;
  Orvik::Action::Receiver::ActionRagdollDamageReciver* receiver = nullptr;
};

Doll Spawn() {
  Doll d;
  d.root = Templates::Instantiate("Doll_red", nullptr, Vector3(0), Euler(Vector3(0, 180, 0)));
  d.ragdoll = d.root->GetComponentInChildren<RagdollAnimator>(false);
  d.receiver = d.root->GetComponentInChildren<Orvik::Action::Receiver::ActionRagdollDamageReciver>(false);
  for (int i = 0; i < 90; ++i) World::Get().Step(kFrame);
  return d;
}

void RemoveLooseObjects(const std::vector<GameObject*>& keep) {
  std::vector<GameObject*> loose;
  World::Get().ForEachObject([&](GameObject& o) {
    if (o.parent()) return;
    for (GameObject* k : keep)
      if (k == &o) return;
    loose.push_back(&o);
  });
  for (GameObject* o : loose) World::Destroy(o);
}

void BM_DollHit(benchmark::State& state) {
  const bool carves = state.range(0) != 0;
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  World& w = World::Get();
  GameObject* floor = Bench::Room(1.5f, false);
  std::vector<GameObject*> keep = {floor, Templates::Instantiate("services"), Templates::Instantiate("sound_manager")};

  Doll d = Spawn();
  // The striking box: a crate's numbers (damage 6: too little to carve) or a barrel's (8:
  // three pieces break off), fast enough to bruise (motion 50) but not to fell.
  GameObject* box = GameObject::Create("Crate");
  box->SetTag("item");
  box->SetLayer(12);
  box->AddComponent<BoxCollider>()->SetSize(Vector3(0.3f));
  auto* body = box->AddComponent<RigidBody>();
  body->SetMass(4);
  body->SetUseGravity(false);
  auto* numbers = box->AddComponent<Orvik::Action::VoxelDestructAction>();
  numbers->damage_action = carves ? 8.0f : 6.0f;
  numbers->damage_scale_hp = 0.5f;
  keep.push_back(box);
  LimbContactReporter* chest = d.ragdoll->FindBone(int(HumanBone::Chest))->reporter.Get();
  const Vector3 at = chest->body()->worldCenterOfMass();
  box->transform().SetPosition(at + Vector3(0, 0, -0.5f));
  body->SetVelocity(Vector3(0, 0, 5));
  for (int i = 0; i < 30 && !(chest->hasContact() && chest->latestContact().gameObject == box); ++i) w.Step(kFrame);
  const Collision strike = chest->latestContact();
  // Out of the way, still there for the replayed contacts to name.
  body->SetKinematic(true);
  box->transform().SetPosition(Vector3(50, 5, 50));
  body->SetVelocity(Vector3(0));
  w.Step(kFrame);

  // The frame without any hit, for comparison.
  double idleMs = 0;
  for (int i = 0; i < 30; ++i) {
    w.Step(kFrame);
    idleMs += w.lastFrame().updateMs;
  }
  idleMs /= 30;

  double callMs = 0, mainMs = 0, frames = 0;
  int hits = 0, part = 0, hurt = 0, removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (part == static_cast<int>(d.ragdoll->allBones().size())) {
      World::Destroy(d.root);
      RemoveLooseObjects(keep);
      w.Step(kFrame);
      d = Spawn();
      part = 0;
    }
    const RagdollBone& bone = d.ragdoll->allBones()[static_cast<size_t>(part++)];
    LimbContactReporter* limb = bone.reporter.Get();
    auto* handle = bone.object->GetComponent<Orvik::Action::DraggerDoll>();
    Orvik::Helper::RagdollAttachBone* attach = handle ? handle->GetAttachBone() : nullptr;
    VoxelDestruction::VoxelObject* model = attach ? attach->Model() : nullptr;
    Collision hit = strike;
    const Vector3 centre = bone.body->worldCenterOfMass();
    for (auto& p : hit.contacts) p.point = centre + Vector3(0, 0, -0.05f);
    d.receiver->isGettingDamageExplose = false;
    d.receiver->currentFallAtPower = d.receiver->FallAtPower;
    const float hpBefore = attach ? attach->hp_path : 0;
    const int before = model ? model->rebuildCount() : 0;
    const int voxelsBefore = model ? model->GetVoxelCount() : 0;
    state.ResumeTiming();

    const auto t0 = Clock::now();
    limb->OnCollisionEnter(hit);
    double ms = Ms(t0, Clock::now());
    callMs += ms;
    int n = 0;
    // Without carving, the two frames after it (the blood starts, the sound plays).
    while (carves ? (model && model->rebuildCount() == before && n < 30) : n < 2) {
      w.Step(kFrame);
      ms += w.lastFrame().updateMs;
      ++n;
    }
    state.SetIterationTime(ms / 1000.0);
    mainMs += ms;
    frames += n;
    ++hits;
    if (attach && attach->hp_path < hpBefore) ++hurt;
    if (model) removed += voxelsBefore - model->GetVoxelCount();
  }
  state.counters["call_ms"] = callMs / hits;
  state.counters["main_ms"] = mainMs / hits;
  state.counters["frames"] = frames / hits;
  state.counters["idle_frame_update_ms"] = idleMs;
  // What the hit adds to the main thread: the call and the frames after it, less what those
  // frames cost without a hit.
  state.counters["hit_ms"] = (mainMs - frames * idleMs) / hits;
  state.counters["hits_that_hurt"] = static_cast<double>(hurt) / hits;
  state.counters["voxels_removed"] = static_cast<double>(removed) / hits;
  w.Reset();
  Time::timeScale = 1.0f;
  JobSystem::Get().SetWorkerCount(workers);
}

}  // namespace

BENCHMARK(BM_DollHit)->ArgName("carves")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
