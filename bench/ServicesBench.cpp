// What the crash reports cost while nothing crashes: a log line kept for a report, and a logged
// error forwarded with its stack to the error log on disk.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/GameCrashReport.h"
#include "services/LocalCrashReports.h"

namespace {

using namespace Engine;

void BM_LogLineKeptForReports(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  for (auto _ : state) Log::Debug("a line the report would carry, about as long as most are");
  Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_LogLineKeptForReports);

void BM_ErrorForwardedToTheErrorLog(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "orvik-bench-crash";
  std::filesystem::create_directories(folder);
  World::Get().Reset();
  GameObject* o = GameObject::Create("Services");
  auto* crash = o->AddComponent<Orvik::Controller::GameCrashReport>();
  crash->SetProvider(std::make_unique<Orvik::Controller::LocalCrashReports>(folder));
  World::Get().Step(0.02f);
  World::Get().Step(0.02f);
  Log::SetConsoleEnabled(false);
  for (auto _ : state) Log::Error("the bench's own error");
  Log::SetConsoleEnabled(true);
  World::Get().Reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ErrorForwardedToTheErrorLog);

}  // namespace
