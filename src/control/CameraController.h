#pragma once
#include "engine/core/Fields.h"
#include "engine/render/Camera.h"

namespace Orvik::Controller {

// Holds the sandbox camera and maps the camera slider to its depth.
class CameraController : public Engine::Component {
  ORVIK_COMPONENT(CameraController)
 public:
  static CameraController* Get() { return api_; }
  Engine::Ref<Engine::Camera> mainCamera;

  void Awake() override { api_ = this; }
  void OnDestroy() override {
    if (api_ == this) api_ = nullptr;
  }

  Engine::Camera* GetCamera();
  Engine::Vector3 GetCameraPosition();
  // Slider value 0..1 to the camera's z between the game controller's camera markers.
  void OnChangePosCam(float posZ);

  static void DeclareFields(auto& f) { f("mainCamera", &CameraController::mainCamera); }

 private:
  static inline CameraController* api_ = nullptr;
};

}  // namespace Orvik::Controller
