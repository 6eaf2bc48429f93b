#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Turns its object back toward an upright pose about x and z every frame, keeping its heading.
class BalanceActionToRotate : public Engine::Component {
  ORVIK_COMPONENT(BalanceActionToRotate)
 public:
  Engine::Vector3 targetEulerAngles{0};  // degrees; only x and z are used
  float rotationSpeed = 2;

  static void DeclareFields(auto& f) {
    f("targetEulerAngles", &BalanceActionToRotate::targetEulerAngles)(
        "rotationSpeed", &BalanceActionToRotate::rotationSpeed);
  }

  void Update() override;
};

}  // namespace Orvik::Helper
