#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/jobs/JobHandle.h"

namespace Engine {

// Batch jobs on oneTBB worker threads. Jobs run in a task arena whose concurrency is the
// worker count, so a benchmark can compare one worker with two. The main thread never runs
// job code: it schedules, polls IsCompleted() and, when it must have the result, Complete()s.
//
// A job that throws is caught: the exception is logged as an error naming the job and the
// handle reports !Succeeded(); jobs that depend on it still run.
class JobSystem {
 public:
  static JobSystem& Get();

  // Number of worker threads jobs may use at once. The count holds whatever the machine's core
  // count: on a 2-core machine 8 workers are 8 threads. A count below 1, or one the thread pool
  // cannot grant, is refused with an error logged; the previous setting then stays and the call
  // returns false. Jobs already scheduled keep the arena they were scheduled in.
  // Default: one less than the cores this process may run on, at least 1.
  bool SetWorkerCount(int count);
  // The workers jobs really get now: the set count, or less if something else in the process
  // has since capped the thread pool lower.
  int WorkerCount() const;

  // When on, a job counts as completed only once it has really run, and asking whether it has
  // (IsCompleted) waits for it. Polling code then sees every job finish at the first poll, so
  // a scripted run gives the same frames however busy the machine is. Off by default.
  static void SetFrameExact(bool on);
  static bool FrameExact();

  // One job.
  JobHandle Schedule(std::string name, std::function<void()> job, JobHandle dependsOn = {});
  // Work items 0..count-1, all in order on one worker.
  JobHandle ScheduleFor(std::string name, int count, std::function<void(int)> item,
                        JobHandle dependsOn = {});
  // Work items 0..count-1 in batches of batchSize consecutive items spread over the workers;
  // items inside one batch run in order.
  JobHandle ScheduleParallelFor(std::string name, int count, int batchSize,
                                std::function<void(int)> item, JobHandle dependsOn = {});

 private:
  JobSystem();
  ~JobSystem();
  class Arena;
  class PoolLimit;
  JobHandle Enqueue(std::string name, std::function<void()> body, const JobHandle& dependsOn);
  std::shared_ptr<Arena> CurrentArena() const;
  int WorkerCountLocked() const;

  mutable std::mutex mutex_;
  std::shared_ptr<Arena> arena_;
  std::unique_ptr<PoolLimit> limit_;
  std::map<int, std::shared_ptr<Arena>> arenas_;
};

}  // namespace Engine
