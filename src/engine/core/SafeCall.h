#pragma once
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Engine {

// Hooks never throw across components: a failing hook is logged as "<Type>.<hook> failed: ..."
// and the frame goes on.
template <typename F>
void SafeCall(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Errorf("{}.{} failed: {}", c.TypeName(), hook, e.what());
  } catch (...) {
    Log::Errorf("{}.{} failed", c.TypeName(), hook);
  }
}

}  // namespace Engine
