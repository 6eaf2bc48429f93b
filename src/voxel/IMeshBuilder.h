#pragma once
#include <cstdint>

#include "engine/jobs/Allocator.h"
#include "engine/render/Mesh.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

// What every mesh builder offers, so a caller can hold whichever one it chose and drive it the
// same way: StartMeshDrawing, poll IsCompleted, GetVoxelObject, Dispose. A builder is used
// once, from one thread at a time; dropping it waits for its job.
class IMeshBuilder {
 public:
  virtual ~IMeshBuilder() = default;

  // Culls the grid into the builder's own buffers and schedules the job; the grid may change
  // as soon as this returns. Builders without a fixed buffer or a choice of scheduling
  // ignore meshIndexes and parallel.
  virtual void StartMeshDrawing(const VoxelData& chunk, glm::ivec4 meshIndexes, Engine::Allocator allocator,
                                bool parallel) = 0;
  virtual bool IsCompleted() const = 0;
  // Waits for the job, releases the cell buffer and returns the mesh (null if it failed).
  virtual Engine::MeshPtr GetVoxelObject(bool use32BitInt) = 0;
  // Waits for the job and releases whatever is still held; a second call does nothing.
  virtual void Dispose() = 0;
  // Quads the finished job produced.
  virtual int64_t QuadCount() const = 0;
};

}  // namespace VoxelDestruction
