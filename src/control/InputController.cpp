#include "control/InputController.h"

#include "control/CameraController.h"
#include "control/GameController.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace Orvik::Controller {

namespace {
// A tap: lifted within half a second, hardly moved in its last frame.
constexpr double kTapSeconds = 0.5;
constexpr float kTapMovePixels = 3.0f;
}  // namespace

void InputController::Update() {
  for (const Engine::Touch& t : Engine::Input::touches()) {
    if (t.phase == Engine::TouchPhase::Began) {
      presses_[t.fingerId] = {Engine::Time::unscaledTime()};
      continue;
    }
    if (t.phase != Engine::TouchPhase::Ended) continue;
    auto it = presses_.find(t.fingerId);
    if (it == presses_.end()) continue;
    const double held = Engine::Time::unscaledTime() - it->second.began;
    presses_.erase(it);
    if (t.fingerId != 0 || held >= kTapSeconds || glm::length(t.deltaPosition) > kTapMovePixels) continue;
    GameController* gc = GameController::Get();
    Engine::Camera* cam = CameraController::Get() ? CameraController::Get()->GetCamera() : Engine::Camera::main();
    if (!gc || !cam) continue;
    const Engine::Ray ray = cam->ScreenPointToRay(t.position);
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(ray.origin, ray.direction, &hit)) {
      gc->OnClickNoneDragger(hit.point, Engine::Vector3(t.position, 0));
    }
  }
}

ORVIK_REGISTER_COMPONENT(InputController)

}  // namespace Orvik::Controller
