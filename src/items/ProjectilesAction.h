#pragma once
#include <functional>

#include "items/ClickItemAction.h"

namespace Orvik::Action {

// A firearm's launcher. The finger and the dolls drive it through these operations; shooting
// itself builds on this.
class ProjectilesAction : public ClickItemAction {
  ORVIK_COMPONENT(ProjectilesAction)
 public:
  bool IsAutoFire = false;
  Engine::Vector3 positionToShoot{0};

  void SetPositionToShoot(const Engine::Vector3& position) { positionToShoot = position; }
  // One shot after `timeDelay` game seconds; `onShotDone` runs after it.
  void ShootOnce(float timeDelay, std::function<void()> onShotDone = {}) {
    Invoke("ShootOnce", timeDelay, [onShotDone] {
      if (onShotDone) onShotDone();
    });
  }
  // Dropped by a doll: constraints cleared, automatic fire off.
  void SetTakeOffEquip() { IsAutoFire = false; }

  static void DeclareFields(auto& f) { f("IsAutoFire", &ProjectilesAction::IsAutoFire); }
};

}  // namespace Orvik::Action
