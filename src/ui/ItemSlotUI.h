#pragma once
#include <memory>
#include <string>

#include "catalogue/ItemDataSO.h"
#include "control/ItemSlotEntry.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiPointerArea.h"
#include "engine/ui/UiToggle.h"

namespace Orvik::UI {

class GroupItemController;

// One entry slot of an item list. A selection slot (use_select) is tapped to select its
// entry, which then acts on taps in the scene; a drag slot is dragged out of the list into the
// scene, showing a translucent preview on the creation plane on the way, and the entry is
// created where it is dropped. The game controller reads the selected slot's entry and
// placement bounds through it.
class ItemSlotUI : public Orvik::Controller::ItemSlotEntry {
  ORVIK_COMPONENT(ItemSlotUI)
 public:
  Engine::Ref<Engine::UiImage> icon;
  std::string templateItemUI;
  Engine::Ref<Engine::UiToggle> toggle;
  // The entry's margin in reference pixels; fractions of the screen after DefineBoundScreen.
  Engine::Vector2 size{0};
  Engine::AudioClipRef clipDrop;
  Engine::Ref<GroupItemController> groupItemController;
  // Placement bounds in screen pixels, bottom-left origin.
  float minX = 100, maxX = 500, minY = 100, maxY = 400;
  Engine::Ref<Engine::GameObject> itemDragDrop;
  Engine::Ref<Engine::GameObject> dragObj;
  // A label under the icon (the entry's name), when the slot template has one.
  Engine::Ref<Engine::UiText> label;

  static void DeclareFields(auto& f) {
    f("icon", &ItemSlotUI::icon)("templateItemUI", &ItemSlotUI::templateItemUI)(
        "templateItemDrag", &ItemSlotUI::templateItemDrag)("toggle", &ItemSlotUI::toggle)(
        "category_Item", &ItemSlotUI::category_Item)("size", &ItemSlotUI::size)("use_select", &ItemSlotUI::use_select)(
        "clipDrop", &ItemSlotUI::clipDrop)("minX", &ItemSlotUI::minX)("maxX", &ItemSlotUI::maxX)(
        "minY", &ItemSlotUI::minY)("maxY", &ItemSlotUI::maxY)("itemDragDrop", &ItemSlotUI::itemDragDrop)(
        "dragObj", &ItemSlotUI::dragObj)("label", &ItemSlotUI::label);
  }

  void Start() override;
  void OnDestroy() override;

  void SetData(std::shared_ptr<Orvik::Data::SO::ItemDataSO> entry);
  void DefineBoundScreen();
  void ShowError(const std::string& error);
  void OnClicked(bool value);
  void OnDelayClickUi();
  void SetFirstSelect();
  void SetClickUI(bool click);
  void SetToggleOff();
  void OnEventBeginDrag(const Engine::UiPointerEvent& eventData);
  void OnEventDrag(const Engine::UiPointerEvent& eventData);
  void OnEventDrop(const Engine::UiPointerEvent& eventData);
  void OnChangeDepth(float posZ);
  // The screen point clamped to the placement bounds (z kept).
  Engine::Vector3 GetAvaiablePos(const Engine::Vector3& pos) const override;

  bool previewShown() const;

 private:
  Engine::UiToggle* FindToggle();
  bool ProjectPreview(Engine::Vector2 screen);
  Engine::EventToken toggleToken_ = 0;
  Engine::EventToken downToken_ = 0, dragToken_ = 0, endDragToken_ = 0;
  Engine::Ref<Engine::UiPointerArea> area_;
};

}  // namespace Orvik::UI
