#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/DataSandBox.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiScrollList.h"
#include "engine/ui/UiSlider.h"
#include "ui/CategorySlotUI.h"
#include "ui/ItemSlotUI.h"

namespace Orvik::UI {

// The main item panel: a strip of category buttons and a scrolling list of entry slots,
// sliding between three places: list open, only the strip showing, all hidden. Its entries
// are dragged out into the scene; while one is on the way, the light line marks where it will
// land and the depth slider pushes the creation plane back or forth.
class GroupItemController : public Engine::Component {
  ORVIK_COMPONENT(GroupItemController)
 public:
  Engine::Ref<Engine::UiSlider> sliderChangeDepth;
  Engine::Ref<Engine::UiScrollList> scrollRect;
  Engine::Ref<Engine::UiPanel> rtGroupList;
  std::string templateCategoryView;
  Engine::Ref<Engine::GameObject> rtContainCategory;
  Engine::Ref<Engine::UiScrollList> scrollCategory;
  std::string templateItemView;
  Engine::Ref<Engine::GameObject> rtContainItem;
  Engine::Ref<Engine::UiScrollList> scrollItem;
  std::vector<Engine::Ref<ItemSlotUI>> lstItemGenerate;
  std::shared_ptr<Orvik::Data::SO::CategorySO> currentCategory;
  std::string templateLineItem;
  Engine::Ref<Engine::GameObject> lineLightItem;
  Engine::Ref<Engine::GameObject> overlay;
  Engine::Tween tweenAnimation;  // the slide tween, taken from rtGroupList when not authored
  std::vector<Engine::Ref<CategorySlotUI>> categorySlotUIs;
  bool isShowGroup = true;
  std::shared_ptr<Orvik::Data::SO::DataSandBox> dataSandBox;
  bool is_dragging_item = false;
  Engine::Vector3 posShowAll{550, 0, 0};
  Engine::Vector3 posShowCategory{150, 0, 0};
  Engine::Vector3 posHideAll{-80, 0, 0};
  std::function<void(float)> onActionChangeDepth;

  static void DeclareFields(auto& f) {
    f("sliderChangeDepth", &GroupItemController::sliderChangeDepth)("scrollRect", &GroupItemController::scrollRect)(
        "rtGroupList", &GroupItemController::rtGroupList)(
        "templateCategoryView", &GroupItemController::templateCategoryView)(
        "rtContainCategory", &GroupItemController::rtContainCategory)(
        "scrollCategory", &GroupItemController::scrollCategory)(
        "templateItemView", &GroupItemController::templateItemView)(
        "rtContainItem", &GroupItemController::rtContainItem)("scrollItem", &GroupItemController::scrollItem)(
        "templateLineItem", &GroupItemController::templateLineItem)("overlay", &GroupItemController::overlay)(
        "isShowGroup", &GroupItemController::isShowGroup)("is_dragging_item", &GroupItemController::is_dragging_item)(
        "posShowAll", &GroupItemController::posShowAll)("posShowCategory", &GroupItemController::posShowCategory)(
        "posHideAll", &GroupItemController::posHideAll)("lineLightItem", &GroupItemController::lineLightItem);
  }

  void Start() override;
  void OnDestroy() override;

  void GenerateCategory();
  // The MY MODELS category looked at again: at start-up and whenever it is opened.
  void RefreshUserModels();
  void OnClickCategory(std::shared_ptr<Orvik::Data::SO::CategorySO> category);
  void GenerateItem();
  void OnForceShowFirst(std::shared_ptr<Orvik::Data::SO::CategorySO> category);
  void HideListItem();
  void OnClickShowGroup();
  void ShowFirst();
  void SetLineLight(bool enable, const Engine::Vector3& pos);
  void OnChangeDepth(float value);
  void ShowSliderChangeDepth(bool enable);

  bool started() const { return started_; }

 private:
  void SlideTo(const Engine::Vector3& target);
  void ShowList(bool show);
  Engine::EventToken sliderToken_ = 0;
  bool started_ = false;
};

}  // namespace Orvik::UI
