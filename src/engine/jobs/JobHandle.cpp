/*
 * Reports on and waits for the job state behind a handle; a handle without one counts as completed
 * and successful.
 */
#include "engine/jobs/JobHandle.h"

#include "engine/jobs/JobState.h"
#include "engine/jobs/JobSystem.h"

namespace Engine {

bool JobHandle::IsCompleted() const {
  // In frame-exact mode the question itself waits for the job, so polling can block here.
  if (state_ && JobSystem::FrameExact()) state_->Wait();
  return !state_ || state_->done();
}

void JobHandle::Complete() const {
  if (state_) state_->Wait();
}

bool JobHandle::Succeeded() const { return !state_ || !state_->failed(); }

}  // namespace Engine
