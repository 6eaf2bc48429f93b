#pragma once
#include <vector>

#include "destruction/CollapseJob.h"
#include "engine/jobs/JobHandle.h"

namespace VoxelDestruction {

// The island search of one collapse, as a single job on one worker over a private copy of
// the grid's flags. Main thread: construct, poll IsCompleted, GetResult, Dispose.
class CollapseBuilder {
 public:
  CollapseJob collapseJob;
  Engine::JobHandle handle;

  CollapseBuilder(const std::vector<int>& v, const Engine::Vector3& size);
  CollapseBuilder(const CollapseBuilder&) = delete;
  CollapseBuilder& operator=(const CollapseBuilder&) = delete;
  ~CollapseBuilder() { Dispose(); }

  bool IsCompleted() const { return handle.IsCompleted(); }
  std::vector<int> GetResult();
  void Dispose();

 private:
  bool disposed_ = false;
};

}  // namespace VoxelDestruction
