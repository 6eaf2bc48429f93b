#pragma once
#include <optional>

#include "common/ItemType.h"
#include "common/ProjectilesType.h"
#include "engine/core/Math.h"

namespace Engine {
class GameObject;
}

namespace Orvik::Action {

// What a doll needs of an item it walks to, holds and fights with. The dolls lie below the
// items, so they reach a held item through this; the item's drag handle answers it, and hands
// the weapon parts on to its blade or launcher.
class EquipItem {
 public:
  virtual ~EquipItem() = default;

  virtual Engine::GameObject* EquipObject() const = 0;
  virtual ItemType GetItemType() const = 0;
  // Nobody holds it.
  virtual bool Interacable() const = 0;
  virtual StatusEquipment GetStatus() const = 0;
  virtual void SetStatusEquipment(bool equip) = 0;
  // The grip point that goes into the hand, and the grip's rotation in degrees.
  virtual Engine::GameObject* GetPosHandleEquip() const = 0;
  virtual Engine::Vector3 GetEulerHandle() const = 0;

  // A blade's reach for a doll that wields it; none when the item has no blade part.
  virtual std::optional<float> GetRangeAtk() const = 0;
  // The launcher's part, when the item has one.
  virtual bool HasLauncher() const = 0;
  virtual float GetHitRange() const = 0;
  virtual Orvik::Data::Projectiles_Type GetProjectilesType() const = 0;
  virtual void SetPositionToShoot(const Engine::Vector3& position) = 0;
  virtual void SetAutoFireWhenEquip(bool isFire) = 0;

  // The nearest blade or firearm nobody holds, within `maxDistance`; none before any item
  // has registered the search.
  static EquipItem* GetNearestClaim(const Engine::Vector3& pos, float maxDistance) {
    return nearestClaim ? nearestClaim(pos, maxDistance) : nullptr;
  }
  static inline EquipItem* (*nearestClaim)(const Engine::Vector3& pos, float maxDistance) = nullptr;
};

}  // namespace Orvik::Action
