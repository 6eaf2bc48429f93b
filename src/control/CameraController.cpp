/*
 * Finds the sandbox camera on demand and slides it in depth between two markers held by the game
 * controller. GetCamera fills mainCamera from the scene's main camera when it is unset, and the
 * other methods go through it and cope with null.
 */
#include "control/CameraController.h"

#include "control/GameController.h"

namespace Orvik::Controller {

Engine::Camera* CameraController::GetCamera() {
  if (!mainCamera) mainCamera = Engine::Camera::main();
  return mainCamera.Get();
}

Engine::Vector3 CameraController::GetCameraPosition() {
  Engine::Camera* cam = GetCamera();
  return cam ? cam->transform().position() : Engine::Vector3(0);
}

void CameraController::OnChangePosCam(float posZ) {
  Engine::Camera* cam = GetCamera();
  GameController* gc = GameController::Get();
  if (!cam || !gc || !gc->minPosCam || !gc->maxPosCam) return;
  const float z0 = gc->minPosCam->transform().position().z;
  const float z1 = gc->maxPosCam->transform().position().z;
  Engine::Vector3 p = cam->transform().position();
  // With markers at z -10 and -4, a slider value of 0.5 gives -7; values outside 0 to 1 stop at a
  // marker.
  p.z = z0 + std::clamp(posZ, 0.0f, 1.0f) * (z1 - z0);
  cam->transform().SetPosition(p);
}

ORVIK_REGISTER_COMPONENT(CameraController)

}  // namespace Orvik::Controller
