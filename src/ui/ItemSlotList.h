#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CategorySO.h"
#include "ui/CategorySlotUI.h"
#include "ui/ItemSlotUI.h"

namespace Orvik::UI {

// Shows a category's entries in a list's slots, reusing the slots made before and making more
// from `slotTemplate` under `container` as needed; slots beyond the entries are hidden. Each
// entry takes the category's kind. `prepare` runs on each shown slot before it takes its
// entry. Returns the shown slots in order.
std::vector<ItemSlotUI*> FillItemSlots(std::vector<Engine::Ref<ItemSlotUI>>& slots,
                                       const std::shared_ptr<Orvik::Data::SO::CategorySO>& category,
                                       const std::string& slotTemplate, Engine::GameObject* container,
                                       const std::function<void(ItemSlotUI&)>& prepare = {});

// Makes one category button per category from `buttonTemplate` under `container`, in order,
// each calling `onClick` with its category. Returns the buttons in order.
std::vector<CategorySlotUI*> FillCategorySlots(
    std::vector<Engine::Ref<CategorySlotUI>>& slots,
    const std::vector<std::shared_ptr<Orvik::Data::SO::CategorySO>>& categories, const std::string& buttonTemplate,
    Engine::GameObject* container, const std::function<void(std::shared_ptr<Orvik::Data::SO::CategorySO>)>& onClick);

}  // namespace Orvik::UI
