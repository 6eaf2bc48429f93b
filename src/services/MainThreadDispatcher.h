#pragma once
#include <functional>

namespace Orvik::Controller {

// Runs work handed over from any thread on the main thread, at the start of the next frame.
// Outside SDKs answer on their own threads; their answers come through here before they touch
// scene objects. Install it once from the main thread (the services do, when they wake).
class MainThreadDispatcher {
 public:
  static void Install();
  // Safe from any thread. Work queued before Install runs once it is installed.
  static void Enqueue(std::function<void()> work);
  // Runs what is queued now (work queued while it runs waits for the next call). Main thread.
  static void Drain();
};

}  // namespace Orvik::Controller
