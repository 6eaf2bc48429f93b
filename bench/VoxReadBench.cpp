// Reading: MB/s of VoxReader::Read on a 256×256×256 scene of eight 128³ models (2×2×2),
// filled with noise in 16 colours, written by our writer; and on the shipped models (small
// files, where the cost per chunk and per model counts), all held in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

#include "MeshBenchGrids.h"
#include "vox/VoxReader.h"
#include "vox/VoxWriter.h"

namespace {

// Built on the first call and kept for the life of the process. The benchmark fetches it before
// its loop, so generating the noise is never timed.
const std::vector<uint8_t>& SceneFile() {
  static const std::vector<uint8_t> bytes = [] {
    VoxReader::VoxWriter w;
    w.SetVersion(200);
    int index = 0;
    for (int oz = 0; oz < 2; ++oz)
      for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 2; ++ox) {
          std::vector<VoxReader::VoxWriter::Cell> cells;
          for (int z = 0; z < 128; ++z)
            for (int y = 0; y < 128; ++y)
              for (int x = 0; x < 128; ++x) {
                // Noise is sampled at scene coordinates, so it runs on across model borders: x = 5
                // in a model with ox = 1 samples gx = 133.
                const int gx = ox * 128 + x, gy = oy * 128 + y, gz = oz * 128 + z;
                if (BenchGrids::ValueNoise(gx, gy, gz) <= 0.5f) continue;
                // The remainder is 0 to 15, so colours are 1 to 16; index 0 means no voxel in the
                // .vox format.
                const uint8_t c = static_cast<uint8_t>(1 + BenchGrids::Hash(gx, gy, gz, 3) % 16);
                cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), c});
              }
          const int m = w.AddModel({128, 128, 128}, std::move(cells));
          // Each offset is -64 or 64. That is 128 apart, exactly one model side, so neighbours
          // touch without overlapping.
          w.AddInstance(m, VoxReader::VoxWriter::RootGroup, {ox * 128 - 64, oy * 128 - 64, oz * 128 - 64},
                        "part " + std::to_string(index++));
        }
    return w.Write();
  }();
  return bytes;
}

void VoxRead256(benchmark::State& state) {
  const auto& bytes = SceneFile();
  size_t voxels = 0;
  for (auto _ : state) {
    auto file = VoxReader::Read(std::span<const uint8_t>(bytes));
    // Reset on every pass, so the counter holds one scene's voxels and does not grow with the
    // iteration count.
    voxels = 0;
    for (const auto& m : file->Models()) voxels += m->Voxels().size();
    benchmark::DoNotOptimize(file.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["voxels"] = static_cast<double>(voxels);
  state.counters["fileMB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(VoxRead256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void VoxReadShipped(benchmark::State& state) {
  // Files are loaded once, ahead of the timed loop, which keeps disk access out of the result.
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ORVIK_ASSET_ROOT) / "models"))
      if (e.path().extension() == ".vox") paths.push_back(e.path());
    // Directory iteration order is unspecified; sorting gives every run the same read order.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
  }();
  size_t bytes = 0;
  for (const auto& f : files) bytes += f.size();
  // One iteration parses the whole set, so the reported time is per set and the byte rate below
  // uses the summed size.
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(VoxReader::Read(std::span<const uint8_t>(f)).get());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(VoxReadShipped)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace
