/*
 * Meshes a grid in one background job and hands the result over as an engine mesh.
 * StartMeshDrawing culls on the calling thread and then schedules the job, GetVoxelObject waits
 * for it and calls BuildMesh, and Dispose waits and frees what is left. Worker and builder share
 * the job's lists, so GetVoxelObject and Dispose complete the handle before touching them.
 */
#include "voxel/MeshBuilderSafe.h"

#include <execinfo.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/jobs/JobSystem.h"

namespace VoxelDestruction {

namespace {
std::string StackTrace() {
  void* frames[32];
  const int n = backtrace(frames, 32);
  // One malloc'd block holds the array and its strings, so a single free releases both. On failure
  // it is null, which the loop condition and free both accept.
  char** names = backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; names && i < n; ++i) {
    out += "  ";
    out += names[i];
    out += '\n';
  }
  std::free(names);
  return out;
}
}  // namespace

void MeshBuilderSafe::StartMeshDrawing(const VoxelData& chunk, Engine::Allocator allocator) {
  (void)allocator;  // every kind comes from the heap
  Dispose();
  finished_ = false;
  greedyJob.vertices.clear();
  greedyJob.triangles.clear();
  greedyJob.uvs.clear();
  greedyJob.colors.clear();
  GreedyMesher::Cull(chunk, greedyJob.cells);
  greedyJob.modelSize = chunk.Size;
  handle = Engine::JobSystem::Get().Schedule("VoxelRenderJobSafe", [job = &greedyJob] { job->Execute(); });
}

Engine::MeshPtr MeshBuilderSafe::GetVoxelObject(bool use32BitInt) {
  handle.Complete();
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<TempBlock>().swap(greedyJob.blocks);
  greedyJob.cells.Release();
  return BuildMesh(use32BitInt);
}

Engine::MeshPtr MeshBuilderSafe::BuildMesh(bool use32BitInt) {
  try {
    auto& job = greedyJob;
    const size_t n = job.vertices.size();
    if (job.colors.size() != n || job.uvs.size() != n || job.triangles.size() % 3 != 0) {
      throw std::length_error("vertex, colour and uv lists differ in length");
    }
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->indices.reserve(job.triangles.size());
    for (int t : job.triangles) {
      // With 8 vertices the valid indices are 0 to 7. A bad one throws before any list has been
      // moved into the mesh.
      if (t < 0 || static_cast<size_t>(t) >= n) {
        throw std::out_of_range("triangle index " + std::to_string(t) + " outside " + std::to_string(n) +
                                " vertices");
      }
      mesh->indices.push_back(static_cast<uint32_t>(t));
    }
    // The lists become the mesh's arrays; the builder keeps nothing of them.
    mesh->vertices = std::move(job.vertices);
    mesh->colors = std::move(job.colors);
    mesh->uvs = std::move(job.uvs);
    // Counted from the mesh because the move emptied the job's list; 8 vertices make 2 quads.
    // QuadCount falls back on this value.
    quadCount_ = static_cast<int64_t>(mesh->vertices.size() / 4);
    ReleaseLists();
    GreedyMesher::FinishMesh(*mesh, use32BitInt);
    return mesh;
  } catch (const std::exception& e) {
    ReleaseLists();
    // The trace is taken in the handler, after unwinding, so it shows BuildMesh and its callers
    // rather than the call that threw.
    Engine::Log::Error(std::string("ERROR BUILDING MESH! \n") + e.what() + "\n" + StackTrace());
    return nullptr;
  }
}

void MeshBuilderSafe::ReleaseLists() {
  std::vector<Engine::Vector3>().swap(greedyJob.vertices);
  std::vector<int>().swap(greedyJob.triangles);
  std::vector<Engine::Vector2>().swap(greedyJob.uvs);
  std::vector<Engine::Color>().swap(greedyJob.colors);
}

void MeshBuilderSafe::Dispose() {
  if (finished_) return;
  handle.Complete();
  ReleaseLists();
  std::vector<TempBlock>().swap(greedyJob.blocks);
  greedyJob.cells.Release();
  finished_ = true;
}

}  // namespace VoxelDestruction
