// Job system overhead: schedule an empty job and wait for it, with 1, 2 and 8 workers. The
// `workers` counter is what the job system reports it really has, so a run pinned to few
// cores shows whether the requested count held.
#include <benchmark/benchmark.h>

#include "engine/jobs/JobSystem.h"

namespace {

void JobRoundTrip(benchmark::State& state) {
  const int saved = Engine::JobSystem::Get().WorkerCount();
  const int requested = static_cast<int>(state.range(0));
  if (!Engine::JobSystem::Get().SetWorkerCount(requested)) {
    state.SkipWithError("worker count refused");
    return;
  }
  for (auto _ : state) Engine::JobSystem::Get().Schedule("empty", [] {}).Complete();
  state.counters["workers"] = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(saved);
}
BENCHMARK(JobRoundTrip)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
