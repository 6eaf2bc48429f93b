#include "common/DragAction.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Orvik::Action {

void DragAction::DragRigidbodyTo(const Engine::Vector3& wPos, Engine::RigidBody* rig, float power,
                                 const Engine::Vector3* rigLocalPos) {
  if (!rig) return;
  // Power above 1 shortens the time to close the gap; power 2 and up closes it in one step.
  float t = power <= 1.0f ? timeFixed * 50.0f : timeFixed * (50.0f - 49.0f * (power - 1.0f));
  t = t < timeFixed ? timeFixed : std::min(t, 1.0f);
  const Engine::Vector3 p = rigLocalPos ? rig->transform().TransformPoint(*rigLocalPos) : rig->position();
  const Engine::Vector3 desired = (wPos - p) / t;
  const float k = std::clamp(power, 0.0f, 1.0f);
  const Engine::Vector3 v = rig->velocity();
  rig->SetVelocity(v + k * (desired - v));
  velocityDrag = rig->velocity();
}

void DragAction::OnChangeZCoordinate(float offset) {
  dragStartPos.z += Engine::Time::deltaTime() * offset * speedChangeZ;
}

ORVIK_REGISTER_COMPONENT(DragAction)

}  // namespace Orvik::Action
