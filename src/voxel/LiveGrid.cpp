/*
 * Starts grid reads one at a time, on a worker or inline mid-edit.
 */
#include "voxel/LiveGrid.h"

#include "engine/jobs/JobSystem.h"

namespace VoxelDestruction {

void LiveGrid::ScheduleRead(std::string name, std::function<void(const VoxelData&)> read) {
  WaitForReaders();
  if (editing_) {
    read(data_);
    return;
  }
  // Edit and the destructor wait on this handle.
  reader_ = Engine::JobSystem::Get().Schedule(std::move(name), [this, read = std::move(read)] { read(data_); });
}

}  // namespace VoxelDestruction
