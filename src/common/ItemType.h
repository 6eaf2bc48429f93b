#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace Orvik::Action {

// The kind of an item, as the finger, the dolls and the action bar tell items apart. Kept
// below the dolls: a doll tells the item in its hand apart by it.
enum class ItemType : int32_t { None = 0, Stabbing = 1, Firearm = 2, Explosive = 3, Machine = 4 };

// Whether a doll holds the item.
enum class StatusEquipment : int32_t { None = 0, Equiped = 1 };

}  // namespace Orvik::Action

ORVIK_ENUM_NAMES(Orvik::Action::ItemType, {Orvik::Action::ItemType::None, "None"},
                 {Orvik::Action::ItemType::Stabbing, "Stabbing"}, {Orvik::Action::ItemType::Firearm, "Firearm"},
                 {Orvik::Action::ItemType::Explosive, "Explosive"}, {Orvik::Action::ItemType::Machine, "Machine"})
ORVIK_ENUM_NAMES(Orvik::Action::StatusEquipment, {Orvik::Action::StatusEquipment::None, "None"},
                 {Orvik::Action::StatusEquipment::Equiped, "Equiped"})
