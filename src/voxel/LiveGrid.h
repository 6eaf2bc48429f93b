#pragma once
#include <functional>
#include <string>
#include <utility>

#include "engine/jobs/JobHandle.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

// A grid that the main thread owns and worker jobs may read in place. Reading a grid of
// 32³ cells on a worker instead of copying or culling it on the main thread keeps a hit's
// rebuild off the frame, but a change landing while a job still reads would tear what the
// job sees. So the grid is reachable for changing only through Edit and Assign, which first
// wait for the reading job, and a job reads it only when started through ScheduleRead, which
// records it. Nothing else hands out the grid but as const.
//
// Main thread only. One reading job at a time: a new one first waits for the last.
class LiveGrid {
 public:
  LiveGrid() = default;
  LiveGrid(const LiveGrid&) = delete;
  LiveGrid& operator=(const LiveGrid&) = delete;
  ~LiveGrid() { WaitForReaders(); }

  const VoxelData& Read() const { return data_; }

  // Changes the grid: waits for the reading job, then calls change(grid). The grid is handed
  // out only for the length of the call, so no change can be kept for later and land under a
  // job started in between.
  template <typename Change>
  decltype(auto) Edit(Change&& change) {
    WaitForReaders();
    Editing guard(editing_);
    return std::forward<Change>(change)(data_);
  }
  void Assign(VoxelData grid) {
    Edit([&](VoxelData& d) { d = std::move(grid); });
  }

  // Runs read(grid) on a worker; the grid does not change until it has ended. Asked for from
  // inside an Edit, it runs at once on the calling thread instead, so the rest of that change
  // cannot land under it.
  void ScheduleRead(std::string name, std::function<void(const VoxelData&)> read);
  // True once the reading job, if any, has ended. Never blocks.
  bool ReadDone() const { return reader_.IsCompleted(); }
  void WaitForReaders() { reader_.Complete(); }

 private:
  struct Editing {
    bool& flag;
    explicit Editing(bool& f) : flag(f) { flag = true; }
    ~Editing() { flag = false; }
  };
  VoxelData data_;
  Engine::JobHandle reader_;
  bool editing_ = false;
};

}  // namespace VoxelDestruction
