#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Data::SO {

// Kinds of entries and categories; stored in the catalogue as these numbers.
enum class Category_Item : int32_t {
  None = 0,
  Stabbing = 1,
  Firearm = 2,
  Explosive = 3,
  Machine = 4,
  Tools = 5,
  Doll = 10,
  Power = 20,
  Rope = 21,
};

// How a selected entry acts on a tap or hold on empty scene space.
enum class Item_Input_Type : int32_t {
  None = 0,
  Click = 1,
  Hold = 2,
  Two_Click = 3,
};

inline bool IsPowerOrRope(Category_Item c) { return c == Category_Item::Power || c == Category_Item::Rope; }

}  // namespace Orvik::Data::SO

ORVIK_ENUM_NAMES(Orvik::Data::SO::Category_Item, {Orvik::Data::SO::Category_Item::None, "None"},
                 {Orvik::Data::SO::Category_Item::Stabbing, "Stabbing"},
                 {Orvik::Data::SO::Category_Item::Firearm, "Firearm"},
                 {Orvik::Data::SO::Category_Item::Explosive, "Explosive"},
                 {Orvik::Data::SO::Category_Item::Machine, "Machine"},
                 {Orvik::Data::SO::Category_Item::Tools, "Tools"}, {Orvik::Data::SO::Category_Item::Doll, "Doll"},
                 {Orvik::Data::SO::Category_Item::Power, "Power"}, {Orvik::Data::SO::Category_Item::Rope, "Rope"})
ORVIK_ENUM_NAMES(Orvik::Data::SO::Item_Input_Type, {Orvik::Data::SO::Item_Input_Type::None, "None"},
                 {Orvik::Data::SO::Item_Input_Type::Click, "Click"}, {Orvik::Data::SO::Item_Input_Type::Hold, "Hold"},
                 {Orvik::Data::SO::Item_Input_Type::Two_Click, "Two_Click"})
