#pragma once
#include <memory>

namespace Engine {

class JobState;

// Handle to a scheduled job. A default-constructed handle stands for a job that has already
// finished, so it can be passed as "no dependency" and Complete() on it returns at once.
// Copies share the same job.
class JobHandle {
 public:
  JobHandle() = default;

  // True once the job (and all of its work items) has finished. Never blocks.
  bool IsCompleted() const;
  // Blocks until the job has finished. After it returns, everything the job wrote is visible
  // to the caller. Call it from the main thread (or any thread that is not a job worker).
  void Complete() const;
  // False when the job threw; the exception was logged. True for a default handle.
  bool Succeeded() const;

 private:
  friend class JobSystem;
  explicit JobHandle(std::shared_ptr<JobState> state) : state_(std::move(state)) {}
  std::shared_ptr<JobState> state_;
};

}  // namespace Engine
