#include "engine/jobs/JobSystem.h"

#include <atomic>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <map>

#include "engine/core/Log.h"
#include "engine/jobs/JobState.h"

namespace Engine {

namespace {
std::atomic<bool> frameExact{false};
}  // namespace

void JobSystem::SetFrameExact(bool on) { frameExact = on; }
bool JobSystem::FrameExact() { return frameExact; }

// One task arena per worker count. Arenas are kept for the whole run: a job may still be
// running in the old arena when the count changes, and an arena must not be torn down from
// one of its own tasks.
//
// Workers run as batch threads: a worker woken by the main thread must not take the main
// thread's core from it (the scheduler otherwise often runs the woken worker at once on the
// waker's core, and the frame stalls for as long as the job runs). Batch threads still get
// their full share of the processors; they only wait for the next tick instead of pushing
// the running thread aside.
class JobSystem::Arena {
 public:
  explicit Arena(int concurrency)
      // No slot is reserved for the main thread: it waits, it does not help.
      : arena_(concurrency, 0), batch_(arena_) {
    arena_.initialize();
    batch_.observe(true);
  }
  ~Arena() { batch_.observe(false); }
  template <typename F>
  void Enqueue(F&& f) { arena_.enqueue(std::forward<F>(f)); }
  int concurrency() { return arena_.max_concurrency(); }

 private:
  class BatchWorkers : public tbb::task_scheduler_observer {
   public:
    explicit BatchWorkers(tbb::task_arena& a) : tbb::task_scheduler_observer(a) {}
    void on_scheduler_entry(bool isWorker) override {
#ifdef SCHED_BATCH
      thread_local bool done = false;
      if (!isWorker || done) return;
      done = true;
      sched_param p{};
      p.sched_priority = 0;
      pthread_setschedparam(pthread_self(), SCHED_BATCH, &p);
#else
      (void)isWorker;
#endif
    }
  };
  tbb::task_arena arena_;
  BatchWorkers batch_;
};

// oneTBB lets the whole process have one worker thread less than the cores by default, so on a
// 2-core machine an arena of 2 would get a single worker. Holding a control of count + 1 (the
// extra one stands for the main thread, which oneTBB counts but which never runs jobs here)
// raises that ceiling to what was asked for, for as long as the setting holds.
class JobSystem::PoolLimit {
 public:
  explicit PoolLimit(int workers)
      : control_(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers) + 1) {}
  // Workers the pool grants right now: the lowest of every control alive in the process, and
  // never more than oneTBB's own hard ceiling.
  static int Granted() {
    const size_t active =
        tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    return active > 1 ? static_cast<int>(std::min<size_t>(active - 1, INT_MAX)) : 0;
  }

 private:
  tbb::global_control control_;
};

JobSystem& JobSystem::Get() {
  // Never destroyed: worker threads may outlive static destruction order guarantees.
  static JobSystem* instance = new JobSystem();
  return *instance;
}

JobSystem::JobSystem() {
  // default_concurrency() counts only the cores this process may run on.
  if (SetWorkerCount(std::max(1, tbb::info::default_concurrency() - 1))) return;
  // Something in the process capped the pool before the first job: jobs still need an arena.
  std::lock_guard lock(mutex_);
  arena_ = arenas_[1] = std::make_shared<Arena>(1);
}

JobSystem::~JobSystem() = default;

bool JobSystem::SetWorkerCount(int count) {
  if (count < 1) {
    Log::Errorf("Job workers: {} is not a worker count (at least 1); keeping {}", count,
                WorkerCount());
    return false;
  }
  std::lock_guard lock(mutex_);
  // The pool takes the lowest of all live limits, so the old one must go before the new one
  // can raise it.
  limit_.reset();
  limit_ = std::make_unique<PoolLimit>(count);
  if (const int granted = PoolLimit::Granted(); granted < count) {
    limit_.reset();
    if (arena_) limit_ = std::make_unique<PoolLimit>(arena_->concurrency());
    Log::Errorf("Job workers: {} requested but the thread pool grants only {}; keeping {}",
                count, granted, WorkerCountLocked());
    return false;
  }
  auto& slot = arenas_[count];
  if (!slot) slot = std::make_shared<Arena>(count);
  arena_ = slot;
  return true;
}

int JobSystem::WorkerCount() const {
  std::lock_guard lock(mutex_);
  return WorkerCountLocked();
}

int JobSystem::WorkerCountLocked() const {
  if (!arena_) return 0;
  return std::min(arena_->concurrency(), PoolLimit::Granted());
}

std::shared_ptr<JobSystem::Arena> JobSystem::CurrentArena() const {
  std::lock_guard lock(mutex_);
  return arena_;
}

JobHandle JobSystem::Enqueue(std::string name, std::function<void()> body,
                             const JobHandle& dependsOn) {
  auto state = std::make_shared<JobState>();
  auto arena = CurrentArena();
  auto run = [state, arena, name = std::move(name), body = std::move(body)]() mutable {
    arena->Enqueue([state, name = std::move(name), body = std::move(body)] {
      try {
        body();
      } catch (const std::exception& e) {
        state->MarkFailed();
        Log::Errorf("Job '{}' failed: {}", name, e.what());
      } catch (...) {
        state->MarkFailed();
        Log::Errorf("Job '{}' failed: unknown exception", name);
      }
      state->Finish();
    });
  };
  if (dependsOn.state_) {
    dependsOn.state_->OnDone(std::move(run));
  } else {
    run();
  }
  return JobHandle(state);
}

JobHandle JobSystem::Schedule(std::string name, std::function<void()> job, JobHandle dependsOn) {
  return Enqueue(std::move(name), std::move(job), dependsOn);
}

JobHandle JobSystem::ScheduleFor(std::string name, int count, std::function<void(int)> item,
                                 JobHandle dependsOn) {
  return Enqueue(
      std::move(name),
      [count, item = std::move(item)] {
        for (int i = 0; i < count; ++i) item(i);
      },
      dependsOn);
}

JobHandle JobSystem::ScheduleParallelFor(std::string name, int count, int batchSize,
                                         std::function<void(int)> item, JobHandle dependsOn) {
  batchSize = std::max(1, batchSize);
  return Enqueue(
      std::move(name),
      [count, batchSize, item = std::move(item)] {
        if (count <= 0) return;
        const int batches = (count + batchSize - 1) / batchSize;
        // Runs inside the job's arena, so only that arena's workers take batches.
        tbb::parallel_for(
            tbb::blocked_range<int>(0, batches, 1),
            [&](const tbb::blocked_range<int>& r) {
              for (int b = r.begin(); b != r.end(); ++b) {
                const int end = std::min(count, (b + 1) * batchSize);
                for (int i = b * batchSize; i < end; ++i) item(i);
              }
            },
            tbb::simple_partitioner());
      },
      dependsOn);
}

}  // namespace Engine
