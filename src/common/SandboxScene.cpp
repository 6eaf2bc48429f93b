/*
 * Prefers the registered view's camera; a missing view or a null camera falls back to the main
 * one.
 */
#include "common/SandboxScene.h"

#include "engine/render/Camera.h"

namespace Orvik::Utils {

Engine::Camera* SandboxScene::Camera() {
  if (view_)
    if (Engine::Camera* cam = view_->SceneCamera()) return cam;
  return Engine::Camera::main();
}

}  // namespace Orvik::Utils
