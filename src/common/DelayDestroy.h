#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Removes its object `delay` game seconds after it starts; every instance that ever started
// can also be removed at once with CleanAll (the sandbox's clear-all).
class DelayDestroy : public Engine::Component {
  ORVIK_COMPONENT(DelayDestroy)
 public:
  float delay = 0;
  // Fired just before the object is destroyed; code subscribes (no authored bindings).
  Engine::Event<> onDestroy;

  static void DeclareFields(auto& f) { f("delay", &DelayDestroy::delay); }

  void DestroyObj();
  // Counts the delay again from now (a reused piece gets a fresh lifetime).
  void Schedule();
  // DestroyObj on every registered instance still alive, in the order they started; then the
  // registry is emptied.
  static void CleanAll();
  static size_t registeredCount() { return lstDelayDestroy.size(); }

  void Start() override;

 private:
  static inline std::vector<Engine::Ref<DelayDestroy>> lstDelayDestroy;
  bool destroying_ = false;
};

}  // namespace Orvik::Helper
