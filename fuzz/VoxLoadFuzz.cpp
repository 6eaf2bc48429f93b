// libFuzzer target for the road a model file takes when a voxel object loads it: read, grid,
// a mesh from every builder, and the cut into fragments a model without a fragment file gets;
// the same for import mode (players' own files), whose one merged model must keep its limits.
// Any input either stops with the reader's or the grid's own error or goes all the way;
// anything else (another exception, a crash, a hang, a huge allocation, builders that
// disagree, a cut that does not read back from its fragment file) is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "destruction/DestructionSettings.h"
#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxImport.h"
#include "vox/VoxReader.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxToVoxelData.h"

namespace {

using namespace VoxelDestruction;

// Every size is checked against the game's own limit first; only grids up to this many cells
// are then built, meshed and cut, which keeps a run in milliseconds and within the fuzzer's
// memory limit (a full-size grid takes 20 bytes a cell before its mesh buffers).
constexpr int64_t kBuiltCells = int64_t(1) << 14;

[[noreturn]] void Finding(const char* what) {
  Engine::Log::SetConsoleEnabled(true);
  Engine::Log::Error(what);
  std::abort();
}

int64_t Quads(const Engine::MeshPtr& mesh) {
  if (!mesh) Finding("a builder returned no mesh");
  return static_cast<int64_t>(mesh->vertices.size() / 4);
}

void LoadModel(const VoxReader::IModel& model) {
  Engine::Vector3Int size;
  try {
    size = VoxToVoxelData::GridSize(model);
  } catch (const std::out_of_range&) {
    return;
  }
  const int64_t cells = VoxelData::CellCount(size);
  if (cells < 0) Finding("a grid size passed the check but has no cell count");
  if (cells > kBuiltCells) return;
  VoxelData grid;
  try {
    grid = VoxToVoxelData::GenerateVoxelData(model);
  } catch (const std::out_of_range&) {
    return;  // a voxel outside the size
  }
  if (grid.Size != size || !grid.Consistent()) Finding("the grid is not what its size says");

  // The voxel object asks the fixed-buffer builders for 12 entries a cell.
  const glm::ivec4 indexes(static_cast<int>(12 * cells), 0, 0, 0);
  MeshBuilderSafe safe;
  safe.StartMeshDrawing(grid, Engine::Allocator::Persistent);
  const int64_t quads = Quads(safe.GetVoxelObject(true));
  safe.Dispose();
  for (bool parallel : {false, true}) {
    MeshBuilder normal;
    normal.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
    if (Quads(normal.GetVoxelObject(true)) != quads) Finding("the normal builder disagrees with the safe one");
    normal.Dispose();
    MeshBuilderParallel fast;
    fast.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
    if (Quads(fast.GetVoxelObject(false)) != quads) Finding("the fast builder disagrees with the safe one");
    fast.Dispose();
  }

  const DestructionPreFragmentSettings radii;
  Engine::Random::InitState(1);
  std::vector<std::vector<int>> fragments;
  if (!FragmentCutter::Cut(grid, radii.fragSphereRadiusMin, radii.fragSphereRadiusMax, fragments)) {
    Finding("cutting a grid with the default radii did not finish");
  }
  const auto back = FragmentFile::Parse(FragmentFile::Format(fragments), "fuzz", static_cast<int>(cells));
  if (!fragments.empty() && back != fragments) Finding("a cut does not read back from its fragment file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Errors for refused grids are expected; a finding turns the console back on.
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kNone = 0;
  std::span<const uint8_t> bytes = data ? std::span<const uint8_t>(data, size) : std::span<const uint8_t>(&kNone, 0);
  try {
    const auto imported = VoxReader::Import::Read(bytes);
    if (imported->Models().size() != 1) Finding("import mode made other than one model");
    const auto& model = *imported->Models().front();
    const glm::vec3 s = model.Size();
    if (std::max({s.x, s.y, s.z}) > VoxReader::Import::MaxSide ||
        static_cast<int64_t>(model.Voxels().size()) > VoxReader::Import::MaxVoxels)
      Finding("import mode passed its limits");
    LoadModel(model);
  } catch (const VoxReader::VoxError&) {
  }
  VoxReader::VoxFilePtr file;
  try {
    file = VoxReader::Read(bytes);
  } catch (const VoxReader::VoxError&) {
    return 0;
  }
  for (const auto& chunk : file->Chunks()) (void)chunk->ToString();
  for (const auto& model : file->Models()) {
    (void)model->ToString();
    LoadModel(*model);
  }
  return 0;
}
