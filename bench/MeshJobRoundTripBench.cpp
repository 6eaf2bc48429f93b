// Job system overhead: schedule an empty job and wait for it, with one worker and with two.
#include <benchmark/benchmark.h>

#include "engine/jobs/JobSystem.h"

namespace {

void JobRoundTrip(benchmark::State& state) {
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(static_cast<int>(state.range(0)));
  for (auto _ : state) Engine::JobSystem::Get().Schedule("empty", [] {}).Complete();
  Engine::JobSystem::Get().SetWorkerCount(saved);
}
BENCHMARK(JobRoundTrip)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
