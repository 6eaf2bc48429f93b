#pragma once
#include <memory>
#include <vector>

#include "catalogue/DataSandBox.h"
#include "engine/core/Fields.h"
#include "ui/CategorySlotUI.h"
#include "ui/ItemSlotUI.h"

namespace Orvik::UI {

// The extended item panel for the extra categories: a category strip and a list area shown
// over the scene. Nothing is selected until one of its slots is used.
class GroupExtentController : public Engine::Component {
  ORVIK_COMPONENT(GroupExtentController)
 public:
  std::string templateCategoryView;
  Engine::Ref<Engine::GameObject> rtContainCategory;
  Engine::Ref<Engine::GameObject> groupItemExtent;
  std::string templateItemView;
  Engine::Ref<Engine::GameObject> rtContainItem;
  std::vector<Engine::Ref<ItemSlotUI>> lstItemGenerate;
  std::shared_ptr<Orvik::Data::SO::CategorySO> currentCategory;
  Engine::Ref<Engine::GameObject> overlay;
  std::shared_ptr<Orvik::Data::SO::DataSandBox> dataSandBox;
  std::vector<Engine::Ref<CategorySlotUI>> categorySlotUIs;

  static void DeclareFields(auto& f) {
    f("templateCategoryView", &GroupExtentController::templateCategoryView)(
        "rtContainCategory", &GroupExtentController::rtContainCategory)(
        "groupItemExtent", &GroupExtentController::groupItemExtent)(
        "templateItemView", &GroupExtentController::templateItemView)(
        "rtContainItem", &GroupExtentController::rtContainItem)("overlay", &GroupExtentController::overlay);
  }

  void Start() override;
  void GenerateCategory();
  void OnClickCategory(std::shared_ptr<Orvik::Data::SO::CategorySO> category);
  void GenerateItem();
  void HideListItem();
};

}  // namespace Orvik::UI
