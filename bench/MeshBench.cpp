// Meshing: microseconds per grid for each builder (start to finished engine mesh, culling
// and mesh assembly included), one worker and several, next to a plain culled mesher that
// emits one quad per visible face. Counter "quads" is the quads produced; for the quad-list
// builders, "quadKB" is the quad memory the rebuild held, "cellKB" the culled cells its job read
// and "meshKB" the finished mesh's arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "MeshBenchGrids.h"
#include "engine/jobs/JobSystem.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/FixedQuadBuffer.h"
#include "voxel/MeshBuilderSafe.h"

using namespace VoxelDestruction;
using BenchGrids::Pattern;

namespace {

// What the benchmarks ask of a job's quad store.
template <typename Job>
void ResetQuads(Job& job) { job.quads.Clear(); }
template <typename Job>
int64_t StoredQuads(const Job& job) { return job.quads.Size(); }
template <typename Job>
size_t QuadBytes(const Job& job) { return job.quads.ReservedBytes(); }

// The culled cells a job holds while it runs: three bit copies and the colour indices.
size_t CellBytes(const CellBuffer& c) {
  const Engine::Vector3Int s = c.size();
  const size_t cells = static_cast<size_t>(std::max(0, s.x)) * static_cast<size_t>(std::max(0, s.y)) *
                       static_cast<size_t>(std::max(0, s.z));
  return (c.alongX.words.capacity() + c.alongY.words.capacity() + c.alongZ.words.capacity()) * sizeof(uint64_t) +
         (c.colourIds ? cells * static_cast<size_t>(c.idBytes) : 0);
}

size_t MeshBytes(const Engine::Mesh& m) {
  return m.vertices.size() * sizeof(m.vertices[0]) + m.normals.size() * sizeof(m.normals[0]) +
         m.colors.size() * sizeof(m.colors[0]) + m.uvs.size() * sizeof(m.uvs[0]) + m.indices.size() * sizeof(m.indices[0]);
}

constexpr BenchGrids::Pattern kPatterns[] = {Pattern::Solid, Pattern::Sphere, Pattern::Noise, Pattern::Checkerboard,
                                             Pattern::Noise16, Pattern::Salt16};
constexpr int kSizes[] = {32, 62, 64, 128};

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
  size_t quadBytes = 0, meshBytes = 0, cellBytes = 0;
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
        cellBytes = CellBytes(b.greedyJob.cells);
        mesh = b.GetVoxelObject(true);
        quads = b.QuadCount();
        quadBytes = QuadBytes(b.greedyJob);
        b.Dispose();
        break;
      }
      case Builder::Fast: {
        MeshBuilderParallel b;
        b.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
        cellBytes = CellBytes(b.greedyJob.cells);
        mesh = b.GetVoxelObject(true);
        quads = b.QuadCount();
        quadBytes = QuadBytes(b.greedyJob);
        b.Dispose();
        break;
      }
    }
    benchmark::DoNotOptimize(mesh.get());
    if (mesh) meshBytes = MeshBytes(*mesh);
  }
  state.counters["quads"] = static_cast<double>(quads);
  if (builder == Builder::Normal || builder == Builder::Fast) {
    state.counters["quadKB"] = static_cast<double>(quadBytes) / 1024.0;
    state.counters["meshKB"] = static_cast<double>(meshBytes) / 1024.0;
    state.counters["cellKB"] = static_cast<double>(cellBytes) / 1024.0;
  }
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
  for (int n : kSizes)
    for (Pattern p : kPatterns)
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

// A quad-list builder's job alone (cells culled once, quad memory reused), on 1 or 2 workers:
// the per-plane job in batches of 8 planes, the per-axis job one axis per item.
template <typename Job>
void QuadJobOnly(benchmark::State& state, Pattern pattern, int n, int workers) {
  const VoxelData& grid = CachedGrid(pattern, n);
  const int saved = Engine::JobSystem::Get().WorkerCount();
  Engine::JobSystem::Get().SetWorkerCount(workers);
  Job job;
  FixedQuadBuffer::Prepare(job, grid);
  constexpr bool perPlane = std::is_same_v<Job, VoxelRenderJobParallel>;
  const int items = perPlane ? GreedyMesher::PlaneCount(grid.Size) : 3;
  for (auto _ : state) {
    ResetQuads(job);
    Engine::JobSystem::Get()
        .ScheduleParallelFor("bench", items, perPlane ? 8 : 1, [&job](int k) { job.Execute(k); })
        .Complete();
  }
  state.counters["quads"] = static_cast<double>(StoredQuads(job));
  Engine::JobSystem::Get().SetWorkerCount(saved);
}

// The main thread's share at the end: the engine mesh from a finished job's quads. Warm, each
// mesh reuses the arrays of the one before (as a model rebuilt hit after hit does); cold, the
// kept arrays are freed first (outside the timing), so every mesh is written into fresh pages.
void AssemblyOnly(benchmark::State& state, Pattern pattern, int n, bool cold) {
  const VoxelData& grid = CachedGrid(pattern, n);
  VoxelRenderJobParallel job;
  FixedQuadBuffer::Prepare(job, grid);
  for (int k = 0; k < GreedyMesher::PlaneCount(grid.Size); ++k) job.Execute(k);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      GreedyMesher::DropSpareMeshArrays();
      state.ResumeTiming();
    }
    Engine::MeshPtr mesh = FixedQuadBuffer::BuildMesh(job, true);
    benchmark::DoNotOptimize(mesh.get());
    if (cold) {
      state.PauseTiming();
      mesh.reset();
      state.ResumeTiming();
    }
  }
  state.counters["quads"] = static_cast<double>(StoredQuads(job));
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
  for (int n : kSizes)
    for (Pattern p : kPatterns) {
      const std::string suffix = std::string(BenchGrids::Name(p)) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("MeshJob/safe/" + suffix).c_str(), [=](benchmark::State& s) { JobOnly(s, p, n); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
      benchmark::RegisterBenchmark(("MeshCull/" + suffix).c_str(), [=](benchmark::State& s) { CullOnly(s, p, n); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
      benchmark::RegisterBenchmark(("MeshAssembly/" + suffix).c_str(), [=](benchmark::State& s) { AssemblyOnly(s, p, n, false); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->MinTime(0.2);
      benchmark::RegisterBenchmark(("MeshAssembly/" + suffix + "/cold").c_str(),
                                   [=](benchmark::State& s) { AssemblyOnly(s, p, n, true); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->MinTime(0.2);
      for (int w : {1, 2}) {
        benchmark::RegisterBenchmark(("MeshJob/fast-parallel/" + suffix + "/" + std::to_string(w) + "w").c_str(),
                                     [=](benchmark::State& s) { QuadJobOnly<VoxelRenderJobParallel>(s, p, n, w); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("MeshJob/normal-parallel/" + suffix + "/" + std::to_string(w) + "w").c_str(),
                                     [=](benchmark::State& s) { QuadJobOnly<VoxelRenderJob>(s, p, n, w); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->MinTime(0.2);
      }
    }
  return 0;
}

const int registeredJobOnly = RegisterJobOnly();

}  // namespace
