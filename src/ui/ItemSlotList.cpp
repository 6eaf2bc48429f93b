#include "ui/ItemSlotList.h"

#include "engine/core/Templates.h"

namespace Orvik::UI {

std::vector<ItemSlotUI*> FillItemSlots(std::vector<Engine::Ref<ItemSlotUI>>& slots,
                                       const std::shared_ptr<Orvik::Data::SO::CategorySO>& category,
                                       const std::string& slotTemplate, Engine::GameObject* container,
                                       const std::function<void(ItemSlotUI&)>& prepare) {
  std::vector<ItemSlotUI*> shown;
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
      if (i < slots.size()) slots[i] = slot;
      else slots.emplace_back(slot);
    }
    if (prepare) prepare(*slot);
    slot->SetData(items[i]);
    shown.push_back(slot);
  }
  return shown;
}

}  // namespace Orvik::UI
