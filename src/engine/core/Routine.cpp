/*
 * Links coroutines to the RoutineState they share: awaiting a child passes control straight into
 * it, its end passes control back to the parent, and `leaf` follows the innermost coroutine
 * throughout. The factories only fill in a RoutineWait, which reaches the state once a routine
 * awaits it.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/RoutineState.h"
#include "engine/core/Time.h"

namespace Engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->done = true;
  // A root has no parent to continue, so control returns to whoever resumed the routine.
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  auto& child = handle_.promise();
  // The state must be handed down before the child runs, because its own waits are recorded
  // through it.
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->leaf = handle_;
  return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->leaf = h;
  s->wait = std::move(wait);
  s->waitFrame = Time::frameCount();
}

WaitAwaiter NextFrame() { return {RoutineWait{}}; }

WaitAwaiter WaitFrames(int frames) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Frames;
  // At frame 100, both 0 and 1 give 101, so the wait lasts at least one frame.
  w.frames = Time::frameCount() + std::max(1, frames);
  return {std::move(w)};
}

WaitAwaiter WaitForSeconds(double gameSeconds) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::GameSeconds;
  // The deadline counts from this call, not from the later co_await.
  w.until = Time::time() + gameSeconds;
  return {std::move(w)};
}

WaitAwaiter WaitForSecondsRealtime(double realSeconds) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::RealSeconds;
  w.until = Time::unscaledTime() + realSeconds;
  return {std::move(w)};
}

WaitAwaiter WaitForEndOfFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::EndOfFrame;
  return {std::move(w)};
}

WaitAwaiter WaitForFixedUpdate() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::FixedStep;
  return {std::move(w)};
}

WaitAwaiter WaitUntil(std::function<bool()> condition) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.condition = std::move(condition);
  return {std::move(w)};
}

WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return WaitUntil([c = std::move(condition)] { return !c(); });
}

}  // namespace Engine
