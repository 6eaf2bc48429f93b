/*
 * Gives components their own view of the shared World: routines and delayed calls are forwarded to
 * it with this component as the owner. Only the enabled state is decided here.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && awoken_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Before Awake only the flag is recorded. Afterwards enabling reaches the world only if the object
// is active in its hierarchy, while disabling is passed on either way.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!awoken_) return;
  if (enabled) {
    if (gameObject_->activeInHierarchy()) World::Get().EnableBehaviour(*this);
  } else {
    World::Get().DisableBehaviour(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return World::Get().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { World::Get().StopRoutine(*this, handle); }
void Component::StopAllRoutines() { World::Get().StopAllRoutines(*this); }

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
  World::Get().AddInvoke(*this, name, delay, -1.0, std::move(fn));
}
void Component::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn) {
  // Keeps the interval above zero: a rate of 0 becomes 0.0001, distinct from the -1.0 that Invoke
  // passes.
  World::Get().AddInvoke(*this, name, delay, std::max(rate, 0.0001f), std::move(fn));
}
void Component::CancelInvoke(const std::string& name) { World::Get().CancelInvoke(*this, &name); }
void Component::CancelInvoke() { World::Get().CancelInvoke(*this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return World::Get().IsInvoking(*this, name); }

}  // namespace Engine
