#pragma once
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Deletes its object `delay` seconds of game time after it starts; CleanAll deletes every one
// at once (the sandbox's clear-all).
class DelayDestroy : public Engine::Component {
  ORVIK_COMPONENT(DelayDestroy)

 public:
  float delay = 0;
  Engine::Event<> onDestroy;
  static std::vector<Engine::Ref<DelayDestroy>> lstDelayDestroy;

  static void DeclareFields(auto& f) { f("delay", &DelayDestroy::delay); }

  void Start() override;
  // Schedules the deletion again from now (a reused component gets a fresh delay).
  void Schedule();
  void DestroyObj();
  static void CleanAll();
};

}  // namespace Orvik::Helper
