#pragma once
#include "common/SandboxScene.h"
#include "engine/core/Fields.h"
#include "engine/render/Camera.h"

namespace Orvik::Controller {

// Holds the sandbox camera and maps the camera slider to its depth.
class CameraController : public Engine::Component, public Orvik::Utils::SandboxScene::View {
  ORVIK_COMPONENT(CameraController)
 public:
  static CameraController* Get() { return dynamic_cast<CameraController*>(Orvik::Utils::SandboxScene::GetView()); }
  Engine::Ref<Engine::Camera> mainCamera;

  void Awake() override { Orvik::Utils::SandboxScene::Enter(this); }
  void OnDestroy() override { Orvik::Utils::SandboxScene::Leave(this); }

  Engine::Camera* GetCamera();
  Engine::Camera* SceneCamera() override { return GetCamera(); }
  Engine::Vector3 GetCameraPosition();
  // Slider value 0..1 to the camera's z between the game controller's camera markers.
  void OnChangePosCam(float posZ);

  static void DeclareFields(auto& f) { f("mainCamera", &CameraController::mainCamera); }

};

}  // namespace Orvik::Controller
