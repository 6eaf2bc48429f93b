#include "engine/jobs/JobHandle.h"

#include "engine/jobs/JobState.h"

namespace Engine {

bool JobHandle::IsCompleted() const { return !state_ || state_->done(); }

void JobHandle::Complete() const {
  if (state_) state_->Wait();
}

bool JobHandle::Succeeded() const { return !state_ || !state_->failed(); }

}  // namespace Engine
