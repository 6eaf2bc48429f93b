#pragma once
#include <string>

#include "catalogue/CatalogueTypes.h"
#include "catalogue/IdData.h"
#include "engine/core/Math.h"

namespace Orvik::Data::SO {

// One catalogue entry. Templates are named as the template loader names them ("crate");
// icons are asset paths of pictures.
struct ItemDataSO : IdData {
  std::string templateUI;
  std::string templateDrag;
  std::string icon;
  int32_t order = 0;
  Engine::Vector2 size{0, 0};  // placement margin in pixels of a 1920 x 1080 screen
  std::string templateClick1;
  std::string templateClick2;
  Category_Item category = Category_Item::None;
  Item_Input_Type input_Type = Item_Input_Type::None;
  // Set for a player's file that could not be read: the slot shows it and places nothing.
  std::string error;

  // The margin as fractions of the screen: width and height; a zero part means 0.2 / 0.25.
  Engine::Vector2 MarginFraction() const;

  static void DeclareFields(auto& f) {
    f("id", &ItemDataSO::id)("templateUI", &ItemDataSO::templateUI)("templateDrag", &ItemDataSO::templateDrag)(
        "icon", &ItemDataSO::icon)("order", &ItemDataSO::order)("size", &ItemDataSO::size)(
        "templateClick1", &ItemDataSO::templateClick1)("templateClick2", &ItemDataSO::templateClick2)(
        "category", &ItemDataSO::category)("input_Type", &ItemDataSO::input_Type);
  }
};

}  // namespace Orvik::Data::SO
