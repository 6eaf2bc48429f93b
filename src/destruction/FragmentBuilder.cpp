/*
 * Copies the fragments' positions on the constructing thread and hands them to an indexed job,
 * whose output is read after waiting for it.
 */
#include "destruction/FragmentBuilder.h"

#include <algorithm>

#include "engine/jobs/JobSystem.h"

namespace VoxelDestruction {

FragmentBuilder::FragmentBuilder(const std::vector<Engine::Ref<Engine::GameObject>>& frag, int _getCount,
                                 const Engine::Vector3& targetPoint) {
  fragmentJob.targetPoint = targetPoint;
  // A negative count asks for no fragments instead of becoming a huge size below.
  fragmentJob.getCount = std::max(0, _getCount);
  fragmentJob.outputIndex.assign(static_cast<size_t>(fragmentJob.getCount), -1);
  fragmentJob.positions.assign(frag.size(), Engine::Vector3(0));
  for (size_t i = 0; i < frag.size(); ++i)
    if (Engine::GameObject* o = frag[i].Get()) fragmentJob.positions[i] = o->transform().position();
  // Schedules one index per fragment; the lambda points into this object, so positions and output
  // must be filled in first.
  handle = Engine::JobSystem::Get().ScheduleFor("FragmentJob", static_cast<int>(frag.size()),
                                                [job = &fragmentJob](int i) { job->Execute(i); });
}

std::vector<int> FragmentBuilder::GetFragments() {
  handle.Complete();
  return fragmentJob.outputIndex;
}

// Repeated calls do nothing; after the first, GetFragments returns an empty list.
void FragmentBuilder::Dispose() {
  if (disposed_) return;
  handle.Complete();
  std::vector<Engine::Vector3>().swap(fragmentJob.positions);
  std::vector<int>().swap(fragmentJob.outputIndex);
  disposed_ = true;
}

}  // namespace VoxelDestruction
