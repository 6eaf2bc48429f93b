#pragma once
#include <vector>

#include "destruction/FragmentJob.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/jobs/JobHandle.h"

namespace VoxelDestruction {

// The search for the pre-cut fragments nearest a hit, on one worker. Main thread: construct,
// then GetFragments (or poll the handle); Dispose (or the destructor) waits and releases.
class FragmentBuilder {
 public:
  FragmentJob fragmentJob;
  Engine::JobHandle handle;

  // `frag`: the voxel object's fragments; a missing one counts as lying at the origin.
  FragmentBuilder(const std::vector<Engine::Ref<Engine::GameObject>>& frag, int _getCount,
                  const Engine::Vector3& targetPoint);
  FragmentBuilder(const FragmentBuilder&) = delete;
  FragmentBuilder& operator=(const FragmentBuilder&) = delete;
  ~FragmentBuilder() { Dispose(); }

  bool IsCompleted() const { return handle.IsCompleted(); }
  // Waits for the job: fragment indices, nearest first, -1 for unused slots.
  std::vector<int> GetFragments();
  void Dispose();

 private:
  bool disposed_ = false;
};

}  // namespace VoxelDestruction
