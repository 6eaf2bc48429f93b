#include <gtest/gtest.h>
#include <sched.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/jobs/JobSystem.h"

using namespace Engine;

namespace {

class JobsTest : public ::testing::Test {
 protected:
  void TearDown() override { JobSystem::Get().SetWorkerCount(saved_); }
  int saved_ = JobSystem::Get().WorkerCount();
};

// Spins until `flag` is set or a generous deadline passes; returns whether it was set.
bool WaitFor(const std::atomic<bool>& flag) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

TEST_F(JobsTest, DefaultHandleIsAlreadyComplete) {
  JobHandle h;
  EXPECT_TRUE(h.IsCompleted());
  h.Complete();
  EXPECT_TRUE(h.Succeeded());
}

TEST_F(JobsTest, ParallelForRunsEveryItemOnceForAnyBatchSize) {
  struct Case { int workers, count, batch; };
  for (const Case c : {Case{1, 1, 1}, Case{2, 3, 1}, Case{2, 100, 64}, Case{4, 1000, 7},
                       Case{2, 64, 64}, Case{3, 0, 5}, Case{2, 10, 0}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.count << " items, batch "
                                    << c.batch);
    JobSystem::Get().SetWorkerCount(c.workers);
    std::vector<std::atomic<int>> hits(c.count);
    auto h = JobSystem::Get().ScheduleParallelFor("count", c.count, c.batch,
                                                  [&](int i) { hits[i].fetch_add(1); });
    h.Complete();
    EXPECT_TRUE(h.IsCompleted());
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(hits[i].load(), 1) << "item " << i;
  }
}

TEST_F(JobsTest, ScheduleForRunsItemsInOrderOnOneThread) {
  JobSystem::Get().SetWorkerCount(4);
  std::vector<int> order;  // written only by the job; read after Complete()
  std::set<std::thread::id> threads;
  auto h = JobSystem::Get().ScheduleFor("ordered", 500, [&](int i) {
    order.push_back(i);
    threads.insert(std::this_thread::get_id());
  });
  h.Complete();
  ASSERT_EQ(order.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "ran on the main thread";
}

TEST_F(JobsTest, DependentJobWaitsAndSeesTheFirstJobsWrites) {
  std::atomic<bool> release{false};
  int produced = 0;  // plain int: visibility comes from the dependency alone
  int consumed = -1;
  auto first = JobSystem::Get().Schedule("produce", [&] {
    WaitFor(release);
    produced = 42;
  });
  auto second = JobSystem::Get().Schedule("consume", [&] { consumed = produced; }, first);
  EXPECT_FALSE(first.IsCompleted());
  EXPECT_FALSE(second.IsCompleted());
  release = true;
  second.Complete();
  EXPECT_TRUE(first.IsCompleted());
  EXPECT_EQ(consumed, 42);
}

TEST_F(JobsTest, DependencyOnAFinishedJobRunsAtOnce) {
  auto first = JobSystem::Get().Schedule("a", [] {});
  first.Complete();
  int ran = 0;
  auto second = JobSystem::Get().ScheduleFor("b", 3, [&](int) { ++ran; }, first);
  second.Complete();
  EXPECT_EQ(ran, 3);
}

TEST_F(JobsTest, ThrowingJobIsLoggedAndItsDependentsStillRun) {
  LogCapture log;
  for (int workers : {1, 2}) {
    JobSystem::Get().SetWorkerCount(workers);
    auto bad = JobSystem::Get().ScheduleParallelFor("explode", 8, 2, [](int i) {
      if (i == 5) throw std::runtime_error("item five broke");
    });
    std::atomic<bool> after{false};
    auto next = JobSystem::Get().Schedule("after", [&] { after = true; }, bad);
    next.Complete();
    EXPECT_TRUE(bad.IsCompleted());
    EXPECT_FALSE(bad.Succeeded());
    EXPECT_TRUE(next.Succeeded());
    EXPECT_TRUE(after.load());
  }
  EXPECT_EQ(log.Count("Job 'explode' failed: item five broke"), 2);
  auto odd = JobSystem::Get().Schedule("odd", [] { throw 7; });
  odd.Complete();
  EXPECT_TRUE(log.Contains("Job 'odd' failed: unknown exception"));
}

TEST_F(JobsTest, WorkerCountBoundsTheThreadsAJobUses) {
  for (int workers : {1, 2}) {
    JobSystem::Get().SetWorkerCount(workers);
    EXPECT_EQ(JobSystem::Get().WorkerCount(), workers);
    std::mutex m;
    std::set<std::thread::id> threads;
    auto h = JobSystem::Get().ScheduleParallelFor("spread", 2000, 1, [&](int) {
      std::lock_guard lock(m);
      threads.insert(std::this_thread::get_id());
    });
    h.Complete();
    EXPECT_LE(threads.size(), static_cast<size_t>(workers));
  }
}

// The count is real threads whatever the cores: on a 2-core (or 1-core) machine every one of
// n items still runs at the same time as all the others.
TEST_F(JobsTest, EveryWorkerRunsAtOnceWhateverTheCores) {
  for (int workers : {1, 2, 3, 8}) {
    ASSERT_TRUE(JobSystem::Get().SetWorkerCount(workers));
    EXPECT_EQ(JobSystem::Get().WorkerCount(), workers);
    // Each item waits for all the others to arrive: only `workers` threads at once can finish.
    std::atomic<int> arrived{0};
    std::atomic<int> met{0};
    auto h = JobSystem::Get().ScheduleParallelFor("meet", workers, 1, [&](int) {
      arrived.fetch_add(1);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (arrived.load() < workers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      if (arrived.load() == workers) met.fetch_add(1);
    });
    h.Complete();
    EXPECT_EQ(met.load(), workers) << workers << " workers";
  }
}

TEST_F(JobsTest, ACountThePoolCannotGrantIsRefusedAndTheOldOneStays) {
  ASSERT_TRUE(JobSystem::Get().SetWorkerCount(3));
  LogCapture log;
  for (int bad : {0, -2, 1'000'000}) {
    EXPECT_FALSE(JobSystem::Get().SetWorkerCount(bad)) << bad;
    EXPECT_EQ(JobSystem::Get().WorkerCount(), 3) << bad;
  }
  EXPECT_TRUE(log.Contains("Job workers: 0 is not a worker count (at least 1); keeping 3"));
  EXPECT_TRUE(log.ContainsSubstring("Job workers: 1000000 requested but the thread pool grants only"));
  {
    // Something else in the process caps the pool at one worker: the count says so, and a
    // larger one is refused rather than silently shared out.
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, 2);
    EXPECT_EQ(JobSystem::Get().WorkerCount(), 1);
    EXPECT_FALSE(JobSystem::Get().SetWorkerCount(4));
    EXPECT_TRUE(log.Contains("Job workers: 4 requested but the thread pool grants only 1; keeping 1"));
  }
  EXPECT_EQ(JobSystem::Get().WorkerCount(), 3);
}

// A worker woken by the main thread must not take the main thread's core: workers are batch
// threads, the main thread keeps its ordinary policy.
TEST_F(JobsTest, WorkersRunAsBatchThreadsAndTheMainThreadDoesNot) {
  for (int workers : {1, 3}) {
    JobSystem::Get().SetWorkerCount(workers);
    std::atomic<int> ordinary{0};
    auto h = JobSystem::Get().ScheduleParallelFor("policy", 64, 1, [&](int) {
      if (sched_getscheduler(0) != SCHED_BATCH) ordinary.fetch_add(1);
    });
    auto single = JobSystem::Get().Schedule("policy", [&] {
      if (sched_getscheduler(0) != SCHED_BATCH) ordinary.fetch_add(1);
    });
    h.Complete();
    single.Complete();
    EXPECT_EQ(ordinary.load(), 0) << workers << " workers";
  }
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

// Before anything sets a count: one worker per core this process may run on, less one for the
// main thread, but never none (a 1-core phone, or a run pinned to one core).
TEST(JobsDefault, OneWorkerLessThanTheUsableCoresAndAtLeastOne) {
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  EXPECT_EQ(JobSystem::Get().WorkerCount(), std::max(1, CPU_COUNT(&usable) - 1));
}

// Scripted runs poll jobs; in frame-exact mode the first poll already sees the job done, however
// slow the worker is, so scenario frames repeat exactly.
TEST(JobsFrameExact, TheFirstPollSeesASlowJobFinished) {
  JobSystem::SetFrameExact(true);
  std::atomic<bool> ran{false};
  JobHandle h = JobSystem::Get().Schedule("slow", [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ran = true;
  });
  const bool completed = h.IsCompleted();
  JobSystem::SetFrameExact(false);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(ran);
}
