#pragma once
#include <vector>

#include "engine/core/Fields.h"

namespace Orvik::Controller {

class GameController;

// Takes out of the sandbox whatever has left it for good: an object whose bodies fell far
// below the floor, flew far from the origin or stopped being finite numbers. The walls keep
// nearly everything in; this catches what tunnels through them or falls off an open map, and
// removes it through the game controller so a lost doll frees its slot. Every map scene's
// game controller gets one.
class SceneBoundsGuard : public Engine::Component {
  ORVIK_COMPONENT(SceneBoundsGuard)
 public:
  // World height of the floor; objects more than `fallBelow` metres under it are lost.
  float floorHeight = 0;
  float fallBelow = 20;
  // Objects farther than this from the origin are lost.
  float maxDistance = 200;
  // Game seconds between two looks.
  float checkInterval = 0.25f;

  static void DeclareFields(auto& f) {
    f("floorHeight", &SceneBoundsGuard::floorHeight)("fallBelow", &SceneBoundsGuard::fallBelow)(
        "maxDistance", &SceneBoundsGuard::maxDistance)("checkInterval", &SceneBoundsGuard::checkInterval);
  }

  void Update() override;
  // True when the point is out of the sandbox for good.
  bool IsLost(const Engine::Vector3& p) const;
  // Looks at every sandbox object now and removes the lost ones; returns how many went.
  int RemoveLost();

 private:
  float sinceCheck_ = 0;
};

}  // namespace Orvik::Controller
