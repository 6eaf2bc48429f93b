// Meshing: microseconds per grid for each builder (start to finished engine mesh, culling
// and mesh assembly included), one worker and several, next to a plain culled mesher that
// emits one quad per visible face. Counter "quads" is the quads produced.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "MeshBenchGrids.h"
#include "engine/jobs/JobSystem.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/FixedQuadBuffer.h"
#include "voxel/MeshBuilderSafe.h"

using namespace VoxelDestruction;
using BenchGrids::Pattern;

namespace {

const VoxelData& CachedGrid(Pattern p, int n) {
  static std::map<std::pair<int, int>, std::unique_ptr<VoxelData>> cache;
  auto& slot = cache[{static_cast<int>(p), n}];
  if (!slot) slot = std::make_unique<VoxelData>(BenchGrids::Make(p, n));
  return *slot;
}

// One quad per visible face, no merging: what greedy meshing is measured against.
int64_t CulledMesh(const VoxelData& g, Engine::Mesh& mesh) {
  mesh.Clear();
  const Engine::Vector3Int s = g.Size;
  auto active = [&](int x, int y, int z) {
    return x >= 0 && y >= 0 && z >= 0 && x < s.x && y < s.y && z < s.z &&
           g.Blocks[static_cast<size_t>(g.Index(x, y, z))].active;
  };
  int64_t quads = 0;
  for (int z = 0; z < s.z; ++z)
    for (int y = 0; y < s.y; ++y)
      for (int x = 0; x < s.x; ++x) {
        const Voxel& v = g.Blocks[static_cast<size_t>(g.Index(x, y, z))];
        if (!v.active) continue;
        for (int d = 0; d < 3; ++d)
          for (int side : {-1, 1}) {
            int n[3] = {x, y, z};
            n[d] += side;
            if (active(n[0], n[1], n[2])) continue;
            const int u = (d + 1) % 3, w = (d + 2) % 3;
            Engine::Vector3 bl(x - 0.5f, y - 0.5f, z - 0.5f);
            bl[d] += side > 0 ? 1.0f : 0.0f;
            Engine::Vector3 du(0), dv(0);
            du[u] = 1;
            dv[w] = 1;
            const uint32_t V = static_cast<uint32_t>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), {bl, bl + dv, bl + du, bl + du + dv});
            if (side > 0) mesh.indices.insert(mesh.indices.end(), {V, V + 3, V + 1, V + 3, V, V + 2});
            else mesh.indices.insert(mesh.indices.end(), {V, V + 1, V + 3, V + 3, V + 2, V});
            mesh.colors.insert(mesh.colors.end(), 4, v.color);
            mesh.uvs.insert(mesh.uvs.end(), {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
            ++quads;
          }
      }
  mesh.indexFormat = Engine::IndexFormat::UInt32;
  mesh.RecalculateBounds();
  mesh.RecalculateNormals();
  return quads;
}

enum class Builder { Culled, Safe, Normal, Fast };

void Run(benchmark::State& state, Builder builder, Pattern pattern, int n, int workers, bool parallel) {
  const VoxelData& grid = CachedGrid(pattern, n);
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(workers);
  const glm::ivec4 indexes(12 * n * n * n, 0, 0, 0);
  int64_t quads = 0;
  Engine::Mesh culled;
  for (auto _ : state) {
    Engine::MeshPtr mesh;
    switch (builder) {
      case Builder::Culled:
        quads = CulledMesh(grid, culled);
        benchmark::DoNotOptimize(culled.vertices.data());
        continue;
      case Builder::Safe: {
        MeshBuilderSafe b;
        b.StartMeshDrawing(grid, Engine::Allocator::Persistent);
        mesh = b.GetVoxelObject(true);
        quads = b.QuadCount();
        b.Dispose();
        break;
      }
      case Builder::Normal: {
        MeshBuilder b;
        b.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
        mesh = b.GetVoxelObject(true);
        quads = b.QuadCount();
        b.Dispose();
        break;
      }
      case Builder::Fast: {
        MeshBuilderParallel b;
        b.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
        mesh = b.GetVoxelObject(true);
        quads = b.QuadCount();
        b.Dispose();
        break;
      }
    }
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["quads"] = static_cast<double>(quads);
  Engine::JobSystem::Get().SetWorkerCount(saved);
}

int Register() {
  const int all = Engine::JobSystem::Get().WorkerCount();
  struct Config { const char* name; Builder builder; int workers; bool parallel; };
  const Config configs[] = {
      {"culled/main", Builder::Culled, 1, false},
      {"safe/1w", Builder::Safe, 1, false},
      {"normal/1w", Builder::Normal, 1, false},
      {"normal-parallel/2w", Builder::Normal, 2, true},
      {"normal-parallel/all", Builder::Normal, all, true},
      {"fast/1w", Builder::Fast, 1, false},
      {"fast-parallel/1w", Builder::Fast, 1, true},
      {"fast-parallel/2w", Builder::Fast, 2, true},
      {"fast-parallel/all", Builder::Fast, all, true},
  };
  for (int n : {32, 64, 128})
    for (Pattern p : {Pattern::Solid, Pattern::Sphere, Pattern::Noise, Pattern::Checkerboard, Pattern::Noise16})
      for (const Config& c : configs) {
        const std::string name = std::string("Mesh/") + BenchGrids::Name(p) + "/" + std::to_string(n) + "/" + c.name;
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { Run(s, c.builder, p, n, c.workers, c.parallel); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2);
      }
  return 0;
}

const int registered = Register();

}  // namespace

// The worker's share alone: one builder job run on the calling thread over cells culled once,
// its output lists kept warm between runs. This is "meshing on one core" without the main
// thread's culling and mesh assembly or fresh-memory page faults.
namespace {

void JobOnly(benchmark::State& state, Pattern pattern, int n) {
  const VoxelData& grid = CachedGrid(pattern, n);
  VoxelRenderJobSafe job;
  GreedyMesher::Cull(grid, job.cells);
  job.modelSize = grid.Size;
  for (auto _ : state) {
    job.vertices.clear();
    job.triangles.clear();
    job.uvs.clear();
    job.colors.clear();
    job.Execute();
    benchmark::DoNotOptimize(job.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(job.vertices.size() / 4);
}

// The parallel builder's job alone (cells culled once, quad buffer reused), on 1 or 2 workers.
void ParallelJobOnly(benchmark::State& state, Pattern pattern, int n, int workers) {
  const VoxelData& grid = CachedGrid(pattern, n);
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(workers);
  VoxelRenderJobParallel job;
  FixedQuadBuffer::Prepare(job, grid);
  const int items = GreedyMesher::PlaneCount(grid.Size);
  for (auto _ : state) {
    job.quadIndex->store(0);
    Engine::JobSystem::Get()
        .ScheduleParallelFor("bench", items, 8, [&job](int k) { job.Execute(k); })
        .Complete();
  }
  state.counters["quads"] = static_cast<double>(job.quadIndex->load());
  Engine::JobSystem::Get().SetWorkerCount(saved);
}

void CullOnly(benchmark::State& state, Pattern pattern, int n) {
  const VoxelData& grid = CachedGrid(pattern, n);
  CellBuffer cells;
  for (auto _ : state) {
    GreedyMesher::Cull(grid, cells);
    benchmark::DoNotOptimize(cells.colourIds.get());
  }
}

int RegisterJobOnly() {
  for (int n : {32, 64, 128})
    for (Pattern p : {Pattern::Solid, Pattern::Sphere, Pattern::Noise, Pattern::Checkerboard, Pattern::Noise16}) {
      const std::string suffix = std::string(BenchGrids::Name(p)) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("MeshJob/safe/" + suffix).c_str(), [=](benchmark::State& s) { JobOnly(s, p, n); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
      benchmark::RegisterBenchmark(("MeshCull/" + suffix).c_str(), [=](benchmark::State& s) { CullOnly(s, p, n); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
      for (int w : {1, 2}) {
        benchmark::RegisterBenchmark(("MeshJob/fast-parallel/" + suffix + "/" + std::to_string(w) + "w").c_str(),
                                     [=](benchmark::State& s) { ParallelJobOnly(s, p, n, w); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2);
      }
    }
  return 0;
}

const int registeredJobOnly = RegisterJobOnly();

}  // namespace
