#include "common/DelayDestroy.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Orvik::Helper {

void DelayDestroy::Start() {
  // Entries of objects already gone can never be cleaned; dropping them keeps a long session's
  // registry the size of what is alive.
  std::erase_if(lstDelayDestroy, [](const Engine::Ref<DelayDestroy>& r) { return !r; });
  lstDelayDestroy.emplace_back(this);
  Schedule();
}

void DelayDestroy::Schedule() {
  CancelInvoke("DestroyObj");
  Invoke("DestroyObj", delay, [this] { DestroyObj(); });
}

void DelayDestroy::DestroyObj() {
  // Announced once, however often the timer and a clean-up both ask.
  if (destroying_) return;
  destroying_ = true;
  onDestroy.Invoke();
  Engine::World::Destroy(gameObject());
}

void DelayDestroy::CleanAll() {
  auto all = std::move(lstDelayDestroy);
  lstDelayDestroy.clear();
  for (auto& r : all)
    if (DelayDestroy* d = r.Get()) d->DestroyObj();
}

ORVIK_REGISTER_COMPONENT(DelayDestroy)

}  // namespace Orvik::Helper
