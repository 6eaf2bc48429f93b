#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Joint;
class LimbContactReporter;
class RigidBody;

// One physical bone of a ragdoll: its object (named after its HumanBone), body, joint to the
// parent bone (none for the pelvis), whether that joint is broken, and its contact reporter.
struct RagdollBone {
  int bone = -1;        // HumanBone id
  int parent = -1;      // index of the parent bone in the ragdoll's bone list; -1 for the pelvis
  int next = -1;        // the following bone of the chain; -1 for the last
  Ref<GameObject> object;
  Ref<RigidBody> body;
  Ref<Joint> joint;
  Ref<LimbContactReporter> reporter;
  bool hadJoint = false;
  bool broken = false;  // the joint broke or was torn
  bool detached = false;  // this bone or one between it and the pelvis is broken
  Vector3 restOffset{0};                // rest position in the parent bone's frame (pelvis: the root's)
  Quaternion restRotation{1, 0, 0, 0};  // rest rotation relative to the parent bone

  bool isHips() const { return parent < 0; }
};

}  // namespace Engine
