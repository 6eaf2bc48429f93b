/*
 * Turns catalogue categories into UI slots. One function fills entry slots and reuses those from
 * the last fill; the other makes a new button for each category. Both build objects from a named
 * template under a container, add the slot component when the template lacks it, and hand back
 * only the slots that were set up.
 */
#include "ui/ItemSlotList.h"

#include "engine/core/Templates.h"

namespace Orvik::UI {

std::vector<ItemSlotUI*> FillItemSlots(std::vector<Engine::Ref<ItemSlotUI>>& slots,
                                       const std::shared_ptr<Orvik::Data::SO::CategorySO>& category,
                                       const std::string& slotTemplate, Engine::GameObject* container,
                                       const std::function<void(ItemSlotUI&)>& prepare) {
  std::vector<ItemSlotUI*> shown;
  // Hiding all of them first leaves the surplus hidden: with 5 slots and 3 entries, only slots 0
  // to 2 come back on.
  for (auto& s : slots)
    if (s) s->gameObject()->SetActive(false);
  if (!category) return shown;
  const auto items = category->GetItems();
  for (size_t i = 0; i < items.size(); ++i) {
    items[i]->category = category->category;
    ItemSlotUI* slot = i < slots.size() ? slots[i].Get() : nullptr;
    if (slot) {
      slot->gameObject()->SetActive(true);
    } else {
      if (!container) break;
      Engine::GameObject* o = Engine::Templates::Instantiate(slotTemplate, container);
      if (!o) break;
      o->SetActive(true);
      slot = o->GetComponent<ItemSlotUI>();
      if (!slot) slot = o->AddComponent<ItemSlotUI>();
      // A slot whose object has gone is replaced at its own index, so slot i keeps serving entry
      // i.
      if (i < slots.size()) slots[i] = slot;
      else slots.emplace_back(slot);
    }
    // This must come before SetData, which already reads groupItemController to name the slot.
    if (prepare) prepare(*slot);
    slot->SetData(items[i]);
    shown.push_back(slot);
  }
  return shown;
}

std::vector<CategorySlotUI*> FillCategorySlots(
    std::vector<Engine::Ref<CategorySlotUI>>& slots,
    const std::vector<std::shared_ptr<Orvik::Data::SO::CategorySO>>& categories, const std::string& buttonTemplate,
    Engine::GameObject* container, const std::function<void(std::shared_ptr<Orvik::Data::SO::CategorySO>)>& onClick) {
  std::vector<CategorySlotUI*> made;
  slots.clear();
  if (!container) return made;
  for (const auto& category : categories) {
    Engine::GameObject* o = Engine::Templates::Instantiate(buttonTemplate, container);
    // A button that cannot be made is skipped, so the result can be shorter than categories.
    if (!o) continue;
    o->SetActive(true);
    auto* slot = o->GetComponent<CategorySlotUI>();
    if (!slot) slot = o->AddComponent<CategorySlotUI>();
    slot->SetData(category);
    slot->onClickAction = onClick;
    slots.emplace_back(slot);
    made.push_back(slot);
  }
  return made;
}

}  // namespace Orvik::UI
