/*
 * Fills a strip of category buttons from the data's extended list and, when one is pressed, fills
 * the item area and shows it with its overlay. HideListItem closes the area and turns the strip's
 * buttons off, but keeps currentCategory.
 */
#include "ui/GroupExtentController.h"

#include "ui/ItemSlotList.h"

#include "engine/core/Templates.h"
#include "ui/MainMenuController.h"

namespace Orvik::UI {

using Engine::GameObject;
using Orvik::Data::SO::CategorySO;

void GroupExtentController::Start() {
  // Data assigned before Start is kept; the menu is asked only when there is none.
  if (!dataSandBox)
    if (auto* menu = Orvik::Controller::MainMenuController::Get()) dataSandBox = menu->GetDataSandBox();
  if (groupItemExtent) groupItemExtent->SetActive(false);
  GenerateCategory();
}

void GroupExtentController::GenerateCategory() {
  FillCategorySlots(categorySlotUIs, dataSandBox ? dataSandBox->GetListExtend() : std::vector<std::shared_ptr<CategorySO>>{},
                    templateCategoryView, dataSandBox ? rtContainCategory.Get() : nullptr,
                    [this](std::shared_ptr<CategorySO> c) { OnClickCategory(std::move(c)); });
}

void GroupExtentController::OnClickCategory(std::shared_ptr<CategorySO> category) {
  // Switched off without notifying: CategorySlotUI takes a notified switch-off as a second press
  // on the open tab and would light an ordinary category again.
  for (auto& s : categorySlotUIs)
    if (s && s->data != category && s->btnClick) s->btnClick->SetIsOnWithoutNotify(false);
  currentCategory = std::move(category);
  GenerateItem();
  if (overlay) overlay->SetActive(true);
  if (groupItemExtent) groupItemExtent->SetActive(true);
}

void GroupExtentController::GenerateItem() {
  FillItemSlots(lstItemGenerate, currentCategory, templateItemView, rtContainItem.Get());
}

void GroupExtentController::HideListItem() {
  if (groupItemExtent) groupItemExtent->SetActive(false);
  for (auto& s : categorySlotUIs)
    if (s && s->btnClick) s->btnClick->SetIsOnWithoutNotify(false);
}

ORVIK_REGISTER_COMPONENT(GroupExtentController)

}  // namespace Orvik::UI
