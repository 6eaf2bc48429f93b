#pragma once
// Scheduler-side state of one started routine, shared by the root coroutine and the
// routines it awaits. Private to the engine core.
#include <coroutine>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class Component;

struct RoutineState {
  uint64_t id = 0;
  Component* owner = nullptr;
  std::weak_ptr<LifeToken> ownerLife;
  Routine::Handle root;
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine
  RoutineWait wait;
  int64_t waitFrame = 0;         // frame in which the wait began
  bool done = false;
  bool stopped = false;
  bool running = false;
};

}  // namespace Engine
