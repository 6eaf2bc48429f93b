#pragma once
#include "engine/physics/Joint.h"

namespace Engine {

// Keeps the distance between the anchor and the connected anchor within
// [minDistance, maxDistance]. With `spring` 0 the range is a hard limit (a rope and a rod)
// unless `limitWithoutSpring` is off, when such a joint does nothing; with a spring, leaving
// the range is resisted by spring * overshoot plus damper * speed.
// Mass scales weigh the two bodies inside this joint only (a light item follows a heavy
// finger anchor). Solved by us inside each Bullet step, so the connected body can change
// at any time.
class SpringJoint : public Joint {
  ORVIK_COMPONENT(SpringJoint)
 public:
  float spring = 10.0f;
  float damper = 0.2f;
  float minDistance = 0.0f;
  float maxDistance = 0.0f;
  float tolerance = 0.025f;
  bool limitWithoutSpring = true;

  static void DeclareFields(auto& f) {
    Joint::DeclareFields(f);
    f("spring", &SpringJoint::spring)("damper", &SpringJoint::damper)("minDistance", &SpringJoint::minDistance)(
        "maxDistance", &SpringJoint::maxDistance)("tolerance", &SpringJoint::tolerance)(
        "limitWithoutSpring", &SpringJoint::limitWithoutSpring);
  }

  void Solve(float dt) override;
};

}  // namespace Engine
