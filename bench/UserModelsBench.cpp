// Players' own models: import mode on a 256×256×256 scene of eight 128³ noise models (about
// eight million voxels, so it is scaled down to every second voxel) and on a small editor file;
// and a look at a models folder of eight 40³ models at a first start (fragments cut and
// written), at a next start (fragment files read back) and when the list is opened again
// (nothing changed, nothing read).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <span>

#include <unistd.h>

#include "MeshBenchGrids.h"
#include "catalogue/UserModels.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "vox/VoxImport.h"
#include "vox/VoxWriter.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> NoiseScene(int models, int side) {
  VoxReader::VoxWriter w;
  w.SetVersion(200);
  for (int m = 0; m < models; ++m) {
    const int ox = m % 2, oy = (m / 2) % 2, oz = m / 4;
    std::vector<VoxReader::VoxWriter::Cell> cells;
    for (int z = 0; z < side; ++z)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const int gx = ox * side + x, gy = oy * side + y, gz = oz * side + z;
          if (BenchGrids::ValueNoise(gx, gy, gz) <= 0.5f) continue;
          cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + BenchGrids::Hash(gx, gy, gz, 3) % 16)});
        }
    const int id = w.AddModel({side, side, side}, std::move(cells));
    w.AddInstance(id, VoxReader::VoxWriter::RootGroup, {ox * side, oy * side, oz * side});
  }
  return w.Write();
}

void ImportScaled256(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = NoiseScene(8, 128);
  VoxReader::ImportReport report;
  size_t kept = 0;
  for (auto _ : state) {
    report = {};
    auto file = VoxReader::Import::Read(std::span<const uint8_t>(bytes), &report);
    kept = file->Models().front()->Voxels().size();
    benchmark::DoNotOptimize(file.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["sourceVoxels"] = static_cast<double>(report.sourceVoxels);
  state.counters["keptVoxels"] = static_cast<double>(kept);
  state.counters["step"] = report.step;
}
BENCHMARK(ImportScaled256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void ImportSmall(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = NoiseScene(2, 24);
  for (auto _ : state) benchmark::DoNotOptimize(VoxReader::Import::Read(std::span<const uint8_t>(bytes)).get());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ImportSmall)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

// Arg 0: first start (no fragment files); 1: next start (files read back); 2: the list opened
// again in the same run.
void LookAtFolder(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("orvik-bench-models-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "models");
  Engine::Settings::SetDirectory(dir);
  Engine::Log::SetConsoleEnabled(false);
  const std::vector<uint8_t> bytes = NoiseScene(1, 40);
  for (int i = 0; i < 8; ++i) std::ofstream(dir / "models" / ("m" + std::to_string(i) + ".vox"), std::ios::binary)
                                  .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Orvik::Data::SO::DataSandBox data;
  Orvik::Data::UserModels::Refresh(data);
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 0)
      for (int i = 0; i < 8; ++i) fs::remove(dir / "models" / ("m" + std::to_string(i) + "_0.txt"));
    if (state.range(0) != 2) Orvik::Data::UserModels::ForgetLooks();
    state.ResumeTiming();
    benchmark::DoNotOptimize(Orvik::Data::UserModels::Refresh(data).size());
  }
  Orvik::Data::UserModels::ForgetLooks();
  Engine::Settings::SetDirectory({});
  fs::remove_all(dir);
}
BENCHMARK(LookAtFolder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
