#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Engine {

struct RoutineState;

// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
  enum class Kind { NextFrame, Frames, GameSeconds, RealSeconds, EndOfFrame, FixedStep, Until, Child };
  Kind kind = Kind::NextFrame;
  int64_t frames = 0;     // resume when the frame counter reaches this
  double until = 0;       // resume when the clock reaches this
  std::function<bool()> condition;
};

// A coroutine owned by a component. Write `Routine Foo() { co_await WaitForSeconds(1); }`
// and start it with Component::StartRoutine. `co_await` another Routine to run it to its end.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;            // the root's state, shared by nested routines
    std::coroutine_handle<> continuation;     // parent routine awaiting this one
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Destroy(); handle_ = std::exchange(o.handle_, {}); }
    return *this;
  }
  ~Routine() { Destroy(); }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a child until it finishes.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const {}

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaitable for the wait kinds. Only valid inside a Routine.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter WaitFrames(int frames);
WaitAwaiter WaitForSeconds(double gameSeconds);
WaitAwaiter WaitForSecondsRealtime(double realSeconds);
WaitAwaiter WaitForEndOfFrame();
WaitAwaiter WaitForFixedUpdate();
WaitAwaiter WaitUntil(std::function<bool()> condition);
WaitAwaiter WaitWhile(std::function<bool()> condition);

// Identifies one started routine, for StopRoutine.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace Engine
