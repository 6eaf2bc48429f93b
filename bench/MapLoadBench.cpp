// Loading each sandbox map in one go, as a map card does: the scene file read and built, its
// voxel scenery meshed and its doll standing, then a few frames for everything to start (on
// the job workers this machine has, no renderer). The first iteration is the cold load (files
// read and parsed); later ones read the caches, as a second visit does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/jobs/JobSystem.h"

namespace {

using namespace Engine;

void BM_LoadMap(benchmark::State& state, const char* scene) {
  Assets::SetRoot(ORVIK_ASSET_ROOT);
  // The overlay and the audio store what a first run stores: into a scratch folder, never the
  // user's own settings.
  Settings::SetDirectory(std::filesystem::temp_directory_path() / "orvik-bench-settings");
  JobSystem::SetFrameExact(true);
  World& w = World::Get();
  for (auto _ : state) {
    w.Reset();
    Time::timeScale = 1.5f;
    if (!SceneManager::LoadScene(scene)) {
      state.SkipWithError("the scene did not load");
      break;
    }
    for (int i = 0; i < 5; ++i) w.Step(1.0f / 60.0f);
  }
  w.Reset();
  JobSystem::SetFrameExact(false);
  Settings::SetDirectory({});
}
BENCHMARK_CAPTURE(BM_LoadMap, Sandbox, "SandboxScene")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadMap, Warehouse, "WarehouseScene")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadMap, Workshop, "WorkshopScene")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
