/*
 * Drives the main item panel: it fills the category strip and the item list, slides the panel
 * between three positions and links the depth slider to the game controller. A pressed category
 * arrives in OnClickCategory, which fills the list, slides to posShowAll and shows the list with
 * its overlay. HideListItem goes back to the strip alone, and OnClickShowGroup switches between
 * the strip and the hidden panel.
 */
#include "ui/GroupItemController.h"

#include "ui/ItemSlotList.h"

#include "audio/GameAudio.h"
#include "catalogue/UserModels.h"
#include "control/GameController.h"
#include "engine/core/Templates.h"
#include "ui/MainMenuController.h"
#include "ui/ModelIcon.h"

namespace Orvik::UI {

using Engine::GameObject;
using Engine::Vector3;
using Orvik::Controller::GameController;
using Orvik::Data::SO::Category_Item;
using Orvik::Data::SO::CategorySO;

void GroupItemController::Start() {
  if (!dataSandBox)
    if (auto* menu = Orvik::Controller::MainMenuController::Get()) dataSandBox = menu->GetDataSandBox();
  if (!tweenAnimation && rtGroupList) tweenAnimation = rtGroupList->slideTween();
  if (sliderChangeDepth) {
    sliderToken_ = sliderChangeDepth->onValueChanged.Subscribe([this](float v) { OnChangeDepth(v); });
    // Stays hidden until ShowSliderChangeDepth(true); the subscription above lasts until
    // OnDestroy.
    sliderChangeDepth->gameObject()->SetActive(false);
  }
  started_ = true;
  GenerateCategory();
}

void GroupItemController::OnDestroy() {
  if (sliderChangeDepth && sliderToken_) sliderChangeDepth->onValueChanged.Unsubscribe(sliderToken_);
}

void GroupItemController::RefreshUserModels() {
  if (!dataSandBox) return;
  for (const auto& e : Orvik::Data::UserModels::Refresh(*dataSandBox)) {
    // A rewritten file gets its picture drawn again.
    if (e.changed) ModelIcon::Forget(e.templateUI);
  }
}

void GroupItemController::GenerateCategory() {
  // Comes before GetList, so the strip is built from refreshed data.
  RefreshUserModels();
  const auto made = FillCategorySlots(categorySlotUIs, dataSandBox ? dataSandBox->GetList() : std::vector<std::shared_ptr<CategorySO>>{},
                    templateCategoryView, dataSandBox ? rtContainCategory.Get() : nullptr,
                    [this](std::shared_ptr<CategorySO> c) { OnClickCategory(std::move(c)); });
  // SetFirstSelect lights the Doll tab without notifying, so no click is handled and its list does
  // not open.
  for (CategorySlotUI* slot : made)
    if (slot->data && slot->data->category == Category_Item::Doll) slot->SetFirstSelect();
}

void GroupItemController::OnClickCategory(std::shared_ptr<CategorySO> category) {
  // The strip works as a tab group: only the opened category stays lit.
  for (auto& s : categorySlotUIs)
    if (s && s->data != category && s->btnClick) s->btnClick->SetIsOnWithoutNotify(false);
  // The loop above compares against category, so it can be moved from only now.
  currentCategory = std::move(category);
  // Model files may have changed since the strip was filled, so they are refreshed before
  // GenerateItem reads the entries.
  if (currentCategory && currentCategory->id == Orvik::Data::UserModels::CategoryId) RefreshUserModels();
  GenerateItem();
  SlideTo(posShowAll);
  ShowList(true);
}

void GroupItemController::GenerateItem() {
  const auto shown = FillItemSlots(lstItemGenerate, currentCategory, templateItemView, rtContainItem.Get(),
                                   [this](ItemSlotUI& slot) { slot.groupItemController = this; });
  // The main panel selects its first entry; the extended one does not.
  if (!shown.empty()) shown.front()->SetFirstSelect();
  // Otherwise a list could open partway down, where the previous category was left.
  if (scrollItem) scrollItem->SetScroll(0);
}

void GroupItemController::OnForceShowFirst(std::shared_ptr<CategorySO> category) {
  if (!tweenAnimation && rtGroupList) tweenAnimation = rtGroupList->slideTween();
  // Marks the panel as showing, so the next OnClickShowGroup hides it. Unlike OnClickCategory,
  // this path leaves the strip's toggles alone and does not refresh user models.
  isShowGroup = true;
  currentCategory = std::move(category);
  GenerateItem();
  SlideTo(posShowAll);
  ShowList(true);
}

void GroupItemController::HideListItem() {
  // A drag in progress keeps the list open.
  if (is_dragging_item) return;
  SlideTo(posShowCategory);
  ShowList(false);
}

void GroupItemController::OnClickShowGroup() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
  const bool wasShowing = isShowGroup;
  isShowGroup = !isShowGroup;
  // From true, a press gives false and slides to posHideAll; the next gives true and
  // posShowCategory. The list is closed both times, so coming back shows only the strip until a
  // category is pressed.
  SlideTo(wasShowing ? posHideAll : posShowCategory);
  if (scrollRect) scrollRect->gameObject()->SetActive(false);
  if (overlay) overlay->SetActive(false);
}

void GroupItemController::ShowFirst() {
  for (auto& s : categorySlotUIs) {
    if (!s || !s->data || s->data->category != Category_Item::Firearm) continue;
    if (s->btnClick) s->btnClick->SetIsOnWithoutNotify(true);
    // The toggle was lit silently, so the handler is called directly and the press counts once.
    // The slot's onClickAction follows after kClickUiSeconds, 0.1 s, not within this call.
    s->OnClickCategory(true);
    return;
  }
}

void GroupItemController::SetLineLight(bool enable, const Vector3& pos) {
  // The line is created on the first call, even one that disables it, and starts hidden.
  if (!lineLightItem && !templateLineItem.empty()) {
    GameController* gc = GameController::Get();
    lineLightItem = Engine::Templates::Instantiate(templateLineItem, gc ? gc->sceneContainer.Get() : nullptr);
    if (lineLightItem) lineLightItem->SetActive(false);
  }
  if (!lineLightItem) return;
  // Moved before it is activated, so it does not appear at its old place.
  if (enable) lineLightItem->transform().SetPosition(pos);
  if (lineLightItem->activeSelf() != enable) lineLightItem->SetActive(enable);
}

void GroupItemController::OnChangeDepth(float value) {
  GameController* gc = GameController::Get();
  if (!gc) return;
  // The controller turns the slider value into a z position; the creation plane keeps its x and y,
  // and onActionChangeDepth receives that z, not the slider value.
  const float z = gc->OnChangeDepthDragger(value);
  if (GameObject* plane = gc->posZCreateItem.Get()) {
    Vector3 p = plane->transform().position();
    p.z = z;
    plane->transform().SetPosition(p);
  }
  if (onActionChangeDepth) onActionChangeDepth(z);
}

void GroupItemController::ShowSliderChangeDepth(bool enable) {
  if (!sliderChangeDepth) return;
  GameObject* o = sliderChangeDepth->gameObject();
  // Repeated calls with the same state stop here, so a slider already in use is not set again.
  if (o->activeSelf() == enable) return;
  if (enable) {
    // The slider opens where the creation plane is now.
    if (GameController* gc = GameController::Get(); gc && gc->posZCreateItem)
      sliderChangeDepth->SetValueWithoutNotify(gc->OnChangeDepthWithTouch(gc->posZCreateItem->transform().position().z));
  }
  // The value was set while the slider was hidden and without notifying, so opening it does not
  // run OnChangeDepth or move the plane.
  o->SetActive(enable);
}

void GroupItemController::SlideTo(const Vector3& target) {
  // Fetched here if Start has not done so. Without a tween the panel stays where it is, though
  // callers still show or hide the list.
  if (!tweenAnimation && rtGroupList) tweenAnimation = rtGroupList->slideTween();
  if (!tweenAnimation) return;
  tweenAnimation.ChangeEndValue(target, true);
  tweenAnimation.Restart();
}

void GroupItemController::ShowList(bool show) {
  if (scrollRect) scrollRect->gameObject()->SetActive(show);
  if (overlay) overlay->SetActive(show);
}

ORVIK_REGISTER_COMPONENT(GroupItemController)

}  // namespace Orvik::UI
