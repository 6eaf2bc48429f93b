#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SpringJoint.h"

namespace Orvik::Action {

// Base of everything the finger drags: the finger anchor, items and doll bones. It holds the
// drag plane (`dragStartPos`, whose z is the plane's depth) and the velocity steering that
// makes a body chase a point.
class DragAction : public Engine::Component {
  ORVIK_COMPONENT(DragAction)
 public:
  float powerDragItem = 1.8f;
  float speedChangeZ = 0.15f;
  bool wasDragging = false;
  Engine::Vector3 dragStartPos{0};
  Engine::Vector3 dragStartScreenWPos{0};
  Engine::Vector3 limbLocalHitPos{0};
  Engine::Ref<Engine::SpringJoint> springJointObj;
  float maxDistance = 0.2f;
  Engine::Ref<Engine::GameObject> objAnchor;
  Engine::Vector3 velocityDrag{0};
  Engine::Vector3 draggingMousePos{0};
  float offsetDragZ = -0.5f;
  Engine::AudioClipRef clipSlash;
  Engine::AudioClipRef clipActive;
  bool play_once_clip_active = false;
  float timeFixed = 0.02f;

  // Steers `rig` so that its position (or its local point `rigLocalPos`) would reach `wPos`
  // in a time set by `power`: 0.216 s at power 1.8 with the 0.02 s base step.
  virtual void DragRigidbodyTo(const Engine::Vector3& wPos, Engine::RigidBody* rig, float power,
                               const Engine::Vector3* rigLocalPos = nullptr);
  virtual void OnBeginDrag(const Engine::RaycastHit& /*hit*/, const Engine::Vector3& /*posTouch*/) {}
  virtual void OnDragging(const Engine::Vector3& /*posTouch*/, const Engine::RaycastHit& /*hit*/, bool /*isChangeZ*/) {}
  virtual void OnEndDrag(const Engine::Vector3& /*posTouch*/) {}
  // Moves the drag plane by `offset` pixels of finger travel per second of this frame.
  virtual void OnChangeZCoordinate(float offset);
  // Puts the drag plane at world depth `value`.
  virtual void OnChangeZSlider(float value) { dragStartPos.z = value; }
  // World position of the grip point.
  virtual Engine::Vector3 GetLocalAnchor() { return Engine::Vector3(0); }
  virtual void OnStopMove() {}

  bool WasDragging() const { return wasDragging; }
  float GetOffsetDragZ() const { return offsetDragZ; }

  static void DeclareFields(auto& f) {
    using D = DragAction;
    f("powerDragItem", &D::powerDragItem)("speedChangeZ", &D::speedChangeZ)("wasDragging", &D::wasDragging)(
        "dragStartPos", &D::dragStartPos)("dragStartScreenWPos", &D::dragStartScreenWPos)(
        "limbLocalHitPos", &D::limbLocalHitPos)("maxDistance", &D::maxDistance)("velocityDrag", &D::velocityDrag)(
        "draggingMousePos", &D::draggingMousePos)("offsetDragZ", &D::offsetDragZ)("clipSlash", &D::clipSlash)(
        "clipActive", &D::clipActive)("play_once_clip_active", &D::play_once_clip_active)(
        "timeFixed", &D::timeFixed);
  }
};

}  // namespace Orvik::Action
