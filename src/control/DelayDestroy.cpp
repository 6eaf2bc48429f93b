/*
 * Each started component adds itself to a static list and sets a timer; CleanAll walks that list
 * to run the same destruction early.
 */
#include "control/DelayDestroy.h"

#include "engine/core/World.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(DelayDestroy)

std::vector<Engine::Ref<DelayDestroy>> DelayDestroy::lstDelayDestroy;

void DelayDestroy::Start() {
  lstDelayDestroy.emplace_back(this);
  Schedule();
}

void DelayDestroy::Schedule() {
  // Without the cancel, a second call would leave the earlier timer running too.
  CancelInvoke("DestroyObj");
  Invoke("DestroyObj", delay, [this] { DestroyObj(); });
}

void DelayDestroy::DestroyObj() {
  // Listeners are told before the object is handed over for destruction.
  onDestroy.Invoke();
  Engine::World::Destroy(gameObject());
}

void DelayDestroy::CleanAll() {
  // A fired timer leaves its entry in the list, hence the null check.
  for (auto& d : lstDelayDestroy)
    if (DelayDestroy* p = d.Get()) p->DestroyObj();
  lstDelayDestroy.clear();
}

}  // namespace Orvik::Helper
