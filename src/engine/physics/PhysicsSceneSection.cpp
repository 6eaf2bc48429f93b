// Scenes carry their physics settings (gravity, ignored layer pairs) in a "physics" section.
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace {
[[maybe_unused]] const bool registered = [] {
  SceneManager::RegisterSection("physics", [](const Json& section, Scene&) { return Physics::ApplySceneSettings(section); });
  return true;
}();
}  // namespace

}  // namespace Engine
