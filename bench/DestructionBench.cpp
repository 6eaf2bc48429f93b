// Voxel destruction: main-thread cost of one hit and the time until its rebuilt mesh shows,
// per mode, on a 32^3 model; the collapse search on a 64^3 model split in two; the fragment
// search over 500 fragments; cutting 32^3 and 64^3 models into fragments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "destruction/CollapseBuilder.h"
#include "destruction/CollapseJob.h"
#include "destruction/FragmentBuilder.h"
#include "destruction/FragmentCutter.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "vox/VoxWriter.h"
#include "destruction/VoxelObject.h"

namespace {

using namespace VoxelDestruction;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

VoxelData Solid(Engine::Vector3Int s, int gapX = -1) {
  VoxelData g(s, std::vector<Voxel>(static_cast<size_t>(s.x) * s.y * s.z));
  size_t i = 0;
  for (int z = 0; z < s.z; ++z)
    for (int y = 0; y < s.y; ++y)
      for (int x = 0; x < s.x; ++x, ++i)
        if (x != gapX) g.Blocks[i] = Voxel({(x * 7) % 200 + 40, (y * 5) % 200 + 40, 90, 255}, true);
  return g;
}

// A 32^3 model with two colours, written once into a scratch asset root.
std::string CubeModel() {
  static const std::string path = [] {
    const auto root = std::filesystem::temp_directory_path() / "orvik-destruction-bench";
    std::filesystem::create_directories(root / "models");
    VoxReader::VoxWriter w;
    w.SetColor(1, {180, 60, 50, 255});
    w.SetColor(2, {200, 190, 170, 255});
    std::vector<VoxReader::VoxWriter::Cell> cells;
    for (int z = 0; z < 32; ++z)
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(z % 3 ? 1 : 2)});
    w.AddModel({32, 32, 32}, cells);
    w.Save((root / "models/cube32.vox").string());
    Engine::Assets::SetRoot(root);
    return std::string("models/cube32.vox");
  }();
  return path;
}

// One hit on a fresh 32^3 model per iteration, stepping frames 1/60 s apart (the time a real
// frame gives the workers) until the rebuilt mesh is in place. The reported time is the
// main-thread time: the hit call plus the update part of those frames. hit_to_mesh_ms and
// frames: from the call to the frame the new mesh arrived.
void DestructionHit(benchmark::State& state) {
  const auto type = static_cast<DestructionType>(state.range(0));
  Engine::World::Get().Reset();
  Engine::Random::InitState(3);
  Engine::GameObject* holder = Engine::GameObject::Create("Holder");
  auto* v = Engine::GameObject::Create("Model", holder)->AddComponent<VoxelObject>();
  v->path = CubeModel();
  v->destructible = true;
  v->isResetable = true;
  v->destructionType = type;
  v->destructionSS->collisionClip.clear();
  v->destructionGS->timeRemoveDestroy = -1;
  for (int i = 0; i < 4; ++i) Engine::World::Get().Step(1 / 60.0f);
  double mainMs = 0, meshMs = 0, frames = 0, callMs = 0;
  int hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    v->ResetModel(true);
    for (int i = 0; i < 3; ++i) Engine::World::Get().Step(1 / 60.0f);
    const int k = hits % 8;
    const Engine::Vector3 point = v->modelChild()->transform().TransformPoint(Engine::Vector3(4 * k, 0, 16));
    const uint64_t before = v->rebuildCount();
    Engine::MeshPtr oldMesh = v->meshFiler->mesh;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    v->AddDestruction(0.5f, point, Engine::Vector3(0, 0, -1));
    const auto t1 = Clock::now();
    double ms = Ms(t0, t1);
    callMs += ms;
    int n = 0;
    while ((static_cast<uint64_t>(v->rebuildCount()) == before || v->meshFiler->mesh == oldMesh) && n < 30) {
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667 * (n + 1)));
      Engine::World::Get().Step(1 / 60.0f);
      ms += Engine::World::Get().lastFrame().updateMs;
      ++n;
    }
    const auto t2 = Clock::now();
    state.SetIterationTime(ms / 1000.0);
    mainMs += ms;
    meshMs += Ms(t0, t2);
    frames += n;
    ++hits;
    state.PauseTiming();
    // Debris of this hit goes before the next.
    std::vector<Engine::GameObject*> debris;
    Engine::World::Get().ForEachObject([&](Engine::GameObject& o) {
      if (!o.parent() && &o != holder) debris.push_back(&o);
    });
    for (auto* o : debris) Engine::World::Destroy(o);
    Engine::World::Get().Step(1 / 60.0f);
    state.ResumeTiming();
  }
  state.counters["main_ms"] = mainMs / hits;
  state.counters["hit_to_mesh_ms"] = meshMs / hits;
  state.counters["frames"] = frames / hits;
  state.counters["call_ms"] = callMs / hits;
  Engine::World::Get().Reset();
}
BENCHMARK(DestructionHit)
    ->ArgName("mode")
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

void CollapseSearch64(benchmark::State& state) {
  const VoxelData g = Solid({64, 64, 64}, 32);
  const std::vector<int> flags = g.GetVoxels();
  for (auto _ : state) {
    CollapseBuilder b(flags, Engine::Vector3(64));
    benchmark::DoNotOptimize(b.GetResult().size());
  }
}
BENCHMARK(CollapseSearch64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The flood fill alone, on the calling thread.
void CollapseJob64(benchmark::State& state) {
  const VoxelData g = Solid({64, 64, 64}, 32);
  CollapseJob job;
  job.voxels = g.GetVoxels();
  job.size = {64, 64, 64};
  job.left = static_cast<int>(std::count(job.voxels.begin(), job.voxels.end(), 1));
  for (auto _ : state) {
    job.Execute();
    benchmark::DoNotOptimize(job.sortedVoxels.size());
  }
}
BENCHMARK(CollapseJob64)->Unit(benchmark::kMillisecond);

void FragmentSearch500(benchmark::State& state) {
  Engine::World::Get().Reset();
  Engine::Random::InitState(1);
  std::vector<Engine::Ref<Engine::GameObject>> frags;
  for (int i = 0; i < 500; ++i) {
    Engine::GameObject* o = Engine::GameObject::Create("F");
    o->transform().SetPosition(Engine::Random::insideUnitSphere() * 3.0f);
    frags.emplace_back(o);
  }
  for (auto _ : state) {
    FragmentBuilder b(frags, 6, Engine::Vector3(0.5f, 0.2f, 0));
    benchmark::DoNotOptimize(b.GetFragments());
  }
  Engine::World::Get().Reset();
}
BENCHMARK(FragmentSearch500)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Cutting a solid cube of the given side into fragments of the default radii.
void CutFragments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const VoxelData g = Solid({n, n, n});
  std::vector<std::vector<int>> out;
  for (auto _ : state) {
    Engine::Random::InitState(7);
    FragmentCutter::Cut(g, 2, 5, out);
    benchmark::DoNotOptimize(out.size());
  }
  state.counters["fragments"] = static_cast<double>(out.size());
}
BENCHMARK(CutFragments)->ArgName("side")->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
