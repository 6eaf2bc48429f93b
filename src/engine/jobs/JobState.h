#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Shared record behind a JobHandle: completion flag, waiters and the jobs that wait on it.
class JobState {
 public:
  bool done() const { return done_.load(std::memory_order_acquire); }
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  void MarkFailed() { failed_.store(true, std::memory_order_release); }

  void Wait() {
    if (done()) return;
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return done_.load(std::memory_order_acquire); });
  }

  // Runs `fn` once this job has finished: at once (on the calling thread) when it already has.
  void OnDone(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      if (!done_.load(std::memory_order_acquire)) {
        continuations_.push_back(std::move(fn));
        return;
      }
    }
    fn();
  }

  void Finish() {
    std::vector<std::function<void()>> next;
    {
      std::lock_guard lock(mutex_);
      done_.store(true, std::memory_order_release);
      next.swap(continuations_);
    }
    cv_.notify_all();
    for (auto& fn : next) fn();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::function<void()>> continuations_;
};

}  // namespace Engine
