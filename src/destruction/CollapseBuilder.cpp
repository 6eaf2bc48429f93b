/*
 * Runs one flood fill as a background job whose input and output both live inside the builder.
 */
#include "destruction/CollapseBuilder.h"

#include <algorithm>

#include "engine/jobs/JobSystem.h"

namespace VoxelDestruction {

CollapseBuilder::CollapseBuilder(const std::vector<int>& v, const Engine::Vector3& size) {
  collapseJob.left = static_cast<int>(std::count(v.begin(), v.end(), 1));
  collapseJob.voxels = v;
  collapseJob.size = Engine::Vector3Int(static_cast<int>(size.x), static_cast<int>(size.y), static_cast<int>(size.z));
  // The job works through a raw pointer to the member, so every input must be set before this call
  // and the builder must stay in place until the job ends.
  handle = Engine::JobSystem::Get().Schedule("CollapseJob", [job = &collapseJob] { job->Execute(); });
}

std::vector<int> CollapseBuilder::GetResult() {
  handle.Complete();
  return collapseJob.sortedVoxels;
}

// Waits before freeing, since the job may still be writing; afterwards GetResult returns an empty
// list.
void CollapseBuilder::Dispose() {
  if (disposed_) return;
  handle.Complete();
  std::vector<int>().swap(collapseJob.voxels);
  std::vector<int>().swap(collapseJob.sortedVoxels);
  disposed_ = true;
}

}  // namespace VoxelDestruction
