#pragma once
#include <memory>
#include <string>

#include "control/data/ItemDataSO.h"
#include "engine/core/Fields.h"

namespace Orvik::UI {

// One entry slot of the item list. The list panels build the slot's interface; the game
// controller reads the selected slot's entry through these fields.
class ItemSlotUI : public Engine::Component {
  ORVIK_COMPONENT(ItemSlotUI)
 public:
  std::shared_ptr<Orvik::Data::SO::ItemDataSO> data;
  std::string templateItemUI;
  std::string templateItemDrag;
  Orvik::Data::SO::Category_Item category_Item = Orvik::Data::SO::Category_Item::None;
  Engine::Vector2 size{0};
  bool use_select = true;

  void SetData(std::shared_ptr<Orvik::Data::SO::ItemDataSO> entry) {
    data = std::move(entry);
    if (!data) return;
    templateItemUI = data->templateUI;
    templateItemDrag = data->templateDrag;
    category_Item = data->category;
    size = data->size;
  }
  // The screen point clamped to the slot's placement bounds.
  virtual Engine::Vector3 GetAvaiablePos(const Engine::Vector3& pos) const { return pos; }

  static void DeclareFields(auto& f) {
    f("templateItemUI", &ItemSlotUI::templateItemUI)("templateItemDrag", &ItemSlotUI::templateItemDrag)(
        "category_Item", &ItemSlotUI::category_Item)("size", &ItemSlotUI::size)("use_select", &ItemSlotUI::use_select);
  }
};

}  // namespace Orvik::UI
