#pragma once
#include <functional>

#include "common/ItemProperty.h"
#include "common/ProjectilesType.h"
#include "items/ClickItemAction.h"

namespace Orvik::Action {

// A firearm's launcher. The finger and the dolls drive it through these operations; shooting
// itself builds on this.
class ProjectilesAction : public ClickItemAction {
  ORVIK_COMPONENT(ProjectilesAction)
 public:
  bool IsAutoFire = false;
  Engine::Vector3 positionToShoot{0};
  float hit_range = 100;
  Orvik::Data::Projectiles_Type projectiles_Type = Orvik::Data::Projectiles_Type::Bullet;
  bool auto_aim = false;
  Engine::Ref<Orvik::Data::ItemProperty> itemProperty;

  void SetPositionToShoot(const Engine::Vector3& position) { positionToShoot = position; }
  // One shot after `timeDelay` game seconds; `onShotDone` runs after it.
  void ShootOnce(float timeDelay, std::function<void()> onShotDone = {}) {
    Invoke("ShootOnce", timeDelay, [onShotDone] {
      if (onShotDone) onShotDone();
    });
  }
  // A doll takes (or fires) the weapon: automatic fire follows `isFire`.
  void SetAutoFireWhenEquip(bool isFire) { IsAutoFire = isFire; }
  // Flips auto aim; automatic fire follows it.
  void SetAutoAim() { IsAutoFire = auto_aim = !auto_aim; }
  Orvik::Data::ItemProperty* GetItemProperty() const { return itemProperty.Get(); }
  // Dropped by a doll: constraints cleared, automatic fire off.
  void SetTakeOffEquip() { IsAutoFire = false; }

  static void DeclareFields(auto& f) { f("IsAutoFire", &ProjectilesAction::IsAutoFire); }
};

}  // namespace Orvik::Action
