// Saved sandboxes: what a save of the shipped sandbox with three dolls (one carved, one with a
// torn-off shin) costs to capture and write out as text, and what its load costs until every
// object's state has landed. No renderer (no slot picture), one job worker.
#include <benchmark/benchmark.h>

#include "control/GameController.h"
#include "control/SandboxSave.h"
#include "control/SandboxSaveCodec.h"
#include "destruction/VoxelObject.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace {

using namespace Engine;
using Orvik::Controller::GameController;
using Orvik::Controller::SandboxSave;

constexpr float kFrame = 1.0f / 60.0f;

// The sandbox with its own doll and two more, damaged; false when it cannot be set up.
bool DamagedSandbox() {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  World::Get().Reset();
  Templates::ClearCache();
  Time::timeScale = 1.5f;
  if (!SceneManager::LoadScene("SandboxScene")) return false;
  for (int i = 0; i < 10; ++i) World::Get().Step(kFrame);
  GameController* gc = GameController::Get();
  if (!gc) return false;
  gc->RestoreCreated("Doll_blue", true, Vector3(0.6f, 0, 4.2f), Quaternion(1, 0, 0, 0));
  gc->RestoreCreated("Doll_green", true, Vector3(1.8f, 0, 4.2f), Quaternion(1, 0, 0, 0));
  for (int i = 0; i < 40; ++i) World::Get().Step(kFrame);
  for (auto* d : Orvik::Controller::RagdollController::ragdoll_list) {
    auto* chest = Orvik::Helper::RagdollAttachBone::GetByID(d->GetRagdollId() + "_Chest");
    if (auto* m = chest ? chest->Model() : nullptr) m->AddDestruction(1, m->transform().position(), Vector3(0, 0, -1));
    if (auto* shin = Orvik::Helper::RagdollAttachBone::GetByID(d->GetRagdollId() + "_LowerLeg_R")) shin->hp_path = 5;
  }
  for (int i = 0; i < 30; ++i) World::Get().Step(kFrame);
  return SandboxSave::Get() != nullptr;
}

void BM_SandboxSaveCapture(benchmark::State& state) {
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  if (!DamagedSandbox()) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = SandboxSave::Get()->Capture().dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["fileKB"] = static_cast<double>(bytes) / 1024.0;
  World::Get().Reset();
  JobSystem::Get().SetWorkerCount(workers);
}
BENCHMARK(BM_SandboxSaveCapture)->Unit(benchmark::kMillisecond);

// One load: the sandbox cleared, three dolls made again, the frames until their state lands.
void BM_SandboxSaveLoad(benchmark::State& state) {
  const int workers = JobSystem::Get().WorkerCount();
  JobSystem::Get().SetWorkerCount(1);
  if (!DamagedSandbox()) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const Json file = SandboxSave::Get()->Capture();
  double frames = 0;
  for (auto _ : state) {
    SandboxSave* s = SandboxSave::Get();
    s->LoadJson(file);
    int n = 0;
    while (s->loading() && n < 300) {
      World::Get().Step(kFrame);
      ++n;
    }
    frames = n;
  }
  state.counters["framesToLand"] = frames;
  World::Get().Reset();
  JobSystem::Get().SetWorkerCount(workers);
}
BENCHMARK(BM_SandboxSaveLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The cells of a carved 32^3 model, written and read back.
void BM_SandboxSaveCells(benchmark::State& state) {
  std::vector<bool> cells(32 * 32 * 32, true);
  for (size_t i = 0; i < cells.size(); i += 97)
    for (size_t k = i; k < std::min(cells.size(), i + 30); ++k) cells[k] = false;
  size_t chars = 0;
  for (auto _ : state) {
    const std::string text = Orvik::Controller::SandboxSaveCodec::EncodeCells(cells);
    std::string error;
    auto back = Orvik::Controller::SandboxSaveCodec::DecodeCells(text, static_cast<int64_t>(cells.size()), error);
    chars = text.size();
    benchmark::DoNotOptimize(back);
  }
  state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_SandboxSaveCells)->Unit(benchmark::kMicrosecond);

}  // namespace
