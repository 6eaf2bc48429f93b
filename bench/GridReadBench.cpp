// Starting a rebuild while the main thread keeps changing the grid: main-thread time per
// start, for three ways of keeping the mesh job's view of the grid whole.
//   guard:     the job culls the live grid on a worker; the next change waits for it (the
//              voxel object's way: LiveGrid). Counted: scheduling, plus the change after the
//              frame's gap (the read long done).
//   guard-now: the same, with the change coming at once, so it waits out the whole cull:
//              the worst case, a hit in the same frame as the start.
//   copy:      the main thread copies the grid, the job culls the copy; changes never wait.
//   cull-main: the main thread culls (StartMeshDrawing there), the job only meshes.
// Only main-thread time is counted (manual time); the worker's share is left out, and each
// iteration waits for the job before the next, untimed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "MeshBenchGrids.h"
#include "engine/jobs/JobSystem.h"
#include "voxel/LiveGrid.h"
#include "voxel/MeshBuilderSafe.h"

using namespace VoxelDestruction;
using BenchGrids::Pattern;
using Clock = std::chrono::steady_clock;

namespace {

enum class Way { Guard, GuardNow, Copy, CullMain };

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A hit's worth of change: one cell cleared and set again.
void Change(VoxelData& g) {
  Voxel& v = g.Blocks[g.Blocks.size() / 2];
  v.active = !v.active;
}

void Start(benchmark::State& state, Way way, Pattern pattern, int n) {
  LiveGrid grid;
  grid.Assign(BenchGrids::Make(pattern, n));
  VoxelData plain = grid.Read();
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(2);
  for (auto _ : state) {
    MeshBuilderSafe builder;
    double main = 0;
    Engine::JobHandle copyJob;
    auto t0 = Clock::now();
    switch (way) {
      case Way::Guard:
      case Way::GuardNow:
        grid.ScheduleRead("bench", [&builder](const VoxelData& g) {
          builder.StartMeshDrawing(g, Engine::Allocator::Persistent);
        });
        break;
      case Way::Copy:
        copyJob = Engine::JobSystem::Get().Schedule("bench", [&builder, copy = std::make_shared<VoxelData>(plain)] {
          builder.StartMeshDrawing(*copy, Engine::Allocator::Persistent);
        });
        break;
      case Way::CullMain:
        builder.StartMeshDrawing(plain, Engine::Allocator::Persistent);
        break;
    }
    main += Seconds(t0, Clock::now());
    if (way != Way::GuardNow) {
      // The frame's gap: the read is over before the next hit.
      grid.WaitForReaders();
      copyJob.Complete();
    }
    t0 = Clock::now();
    if (way == Way::Guard || way == Way::GuardNow) {
      grid.Edit(Change);
    } else {
      Change(plain);
    }
    main += Seconds(t0, Clock::now());
    copyJob.Complete();
    benchmark::DoNotOptimize(builder.GetVoxelObject(true).get());
    builder.Dispose();
    state.SetIterationTime(main);
  }
  Engine::JobSystem::Get().SetWorkerCount(saved);
}

int Register() {
  const std::pair<const char*, Way> ways[] = {
      {"guard", Way::Guard}, {"guard-now", Way::GuardNow}, {"copy", Way::Copy}, {"cull-main", Way::CullMain}};
  for (int n : {16, 32, 64})
    for (Pattern p : {Pattern::Solid, Pattern::Sphere, Pattern::Noise16})
      for (const auto& [name, way] : ways) {
        const std::string id =
            std::string("GridRead/") + BenchGrids::Name(p) + "/" + std::to_string(n) + "/" + name;
        benchmark::RegisterBenchmark(id.c_str(), [=](benchmark::State& s) { Start(s, way, p, n); })
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            // Manual time is a sliver of each iteration, so a minimum time would run for ages.
            ->Iterations(n <= 16 ? 2000 : n <= 32 ? 400 : 60)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
      }
  return 0;
}

const int registered = Register();

}  // namespace
