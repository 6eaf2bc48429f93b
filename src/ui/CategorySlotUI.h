#pragma once
#include <functional>
#include <memory>

#include "catalogue/CategorySO.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"

namespace Orvik::UI {

// One category button of a list panel: a two-state toggle that opens its category's list.
// Power and Rope categories act as push buttons and never stay on.
class CategorySlotUI : public Engine::Component {
  ORVIK_COMPONENT(CategorySlotUI)
 public:
  Engine::Ref<Engine::UiImage> icon;
  Engine::Ref<Engine::UiToggle> btnClick;
  std::shared_ptr<Orvik::Data::SO::CategorySO> data;
  std::function<void(std::shared_ptr<Orvik::Data::SO::CategorySO>)> onClickAction;
  // The category's name under its icon, when the button template has one.
  Engine::Ref<Engine::UiText> title;

  static void DeclareFields(auto& f) {
    f("icon", &CategorySlotUI::icon)("btnClick", &CategorySlotUI::btnClick)("title", &CategorySlotUI::title);
  }
  // A record id as a list caption: "doll_red" reads "DOLL RED".
  static std::string Caption(const std::string& id);

  void SetData(std::shared_ptr<Orvik::Data::SO::CategorySO> category);
  void OnClickCategory(bool value);
  void OnDelayClickUi();
  void SetFirstSelect();
  void SetClickUI(bool click);
  std::shared_ptr<Orvik::Data::SO::CategorySO> GetCategory() const { return data; }
  void OnDestroy() override;

 private:
  Engine::UiToggle* FindToggle();
  Engine::EventToken token_ = 0;
};

}  // namespace Orvik::UI
