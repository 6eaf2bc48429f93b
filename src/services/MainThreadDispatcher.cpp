/*
 * Holds a mutex-guarded list of callbacks that a world system runs from EarlyUpdate and throws
 * away when the world resets.
 */
#include "services/MainThreadDispatcher.h"

#include <mutex>
#include <vector>

#include "engine/core/World.h"

namespace Orvik::Controller {

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;

class DispatchSystem : public Engine::WorldSystem {
 public:
  void EarlyUpdate() override { MainThreadDispatcher::Drain(); }
  void OnWorldReset() override {
    // Work queued for objects that are gone has nobody left to serve.
    std::lock_guard lock(g_mutex);
    g_queue.clear();
  }
};

}  // namespace

void MainThreadDispatcher::Install() {
  static DispatchSystem system;
  static bool installed = false;
  if (installed) return;
  installed = true;
  Engine::World::Get().AddSystem(&system);
}

void MainThreadDispatcher::Enqueue(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(work));
}

void MainThreadDispatcher::Drain() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lock(g_mutex);
    // Taking the whole list under the lock and running it after the lock is released lets a
    // callback call Enqueue itself; with the lock still held, that call would deadlock on the
    // non-recursive mutex.
    now.swap(g_queue);
  }
  for (auto& work : now) work();
}

}  // namespace Orvik::Controller
