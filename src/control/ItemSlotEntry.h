#pragma once
#include <memory>
#include <string>

#include "catalogue/ItemDataSO.h"
#include "engine/core/Fields.h"

namespace Orvik::Controller {

// A list slot as the game controller sees it once the slot is selected: the catalogue entry
// it stands for and how that entry is placed. The item lists' slots are built on it, so the
// controller needs nothing of the interface above it.
class ItemSlotEntry : public Engine::Component {
 public:
  std::string templateItemDrag;
  Orvik::Data::SO::Category_Item category_Item = Orvik::Data::SO::Category_Item::None;
  std::shared_ptr<Orvik::Data::SO::ItemDataSO> data;
  // A selection slot acts on taps in the scene; a drag slot is dragged out of its list.
  bool use_select = true;

  // The screen point clamped to the slot's placement bounds (z kept).
  virtual Engine::Vector3 GetAvaiablePos(const Engine::Vector3& pos) const = 0;
};

}  // namespace Orvik::Controller
