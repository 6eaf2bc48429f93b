#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DataSandBox.h"
#include "control/SandboxMenu.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "ui/GroupExtentController.h"
#include "ui/GroupItemController.h"
#include "ui/PopupBarAction.h"
#include "ui/PopupSliderProperty.h"

namespace Orvik::Controller {

// The sandbox's menu overlay. It survives scene loads; the game controller reaches it through
// Get() to show the doll count and the action bar. Its panels and buttons build on this.
class MainMenuController : public SandboxMenu {
  ORVIK_COMPONENT(MainMenuController)
 public:
  static MainMenuController* Get() { return dynamic_cast<MainMenuController*>(SandboxMenu::Get()); }
  float TimeScale = 1.5f;
  std::string dollCountText;
  // The catalogue the list panels are built from (loaded on first use).
  std::shared_ptr<Orvik::Data::SO::DataSandBox> dataSandBox;
  Engine::Ref<Orvik::UI::GroupItemController> groupItemController;
  Engine::Ref<Orvik::UI::GroupExtentController> groupExtentController;
  // Controls bound to the panels: the overlay closes the open lists, the tab shows or hides
  // the main panel.
  Engine::Ref<Engine::UiButton> overlayButton;
  Engine::Ref<Engine::UiButton> showGroupButton;
  // The depth slider shown while something is held; its value 0..1 maps onto the game
  // controller's depth range and reaches `onActionChangeDepth` as a world depth.
  Engine::Ref<Engine::UiSlider> sliderChangeDepth;
  std::function<void(float)> onActionChangeDepth;
  bool is_delete_item = false;
  // The action bar and its slider; the controls hidden while the player drives a doll.
  Engine::Ref<Orvik::UI::ActionBar::PopupBarAction> popupBarAction;
  Engine::Ref<Orvik::UI::PopupSliderProperty> popupSliderProperty;
  std::vector<Engine::Ref<Engine::GameObject>> lstHideWhenControlDoll;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  std::shared_ptr<Orvik::Data::SO::DataSandBox> GetDataSandBox();
  // Closes the open item lists (the overlay's tap).
  void HideListItem();

  float GetTimeScale() const override { return TimeScale; }
  void UpdateCurrentDoll(int current, int max) override;
  void ShowPopupBarAction() override;
  // While the player drives a doll with the joystick only the joystick's controls show.
  void HideAllButtonWhenControlDoll(bool hide);
  void ResetSlideMoveCam() override {}
  void ShowNativeBannerAd(bool) override {}
  void SetTimeScale();

  void ShowSliderChangeDepth(bool show) override;
  void OnChangeDepthWithTouch(float z) override;
  void SetActionChangeDepth(std::function<void(float)> action) override { onActionChangeDepth = std::move(action); }
  void ShowToolTipFire(bool) override {}
  bool IsDeleteItem() const override { return is_delete_item; }
  void DeselectDeleteItem() override { is_delete_item = false; }
  bool IsAnyPopupOpen() const override;

  static void DeclareFields(auto& f) {
    f("TimeScale", &MainMenuController::TimeScale)("groupItemController", &MainMenuController::groupItemController)(
        "groupExtentController", &MainMenuController::groupExtentController)(
        "overlayButton", &MainMenuController::overlayButton)("showGroupButton", &MainMenuController::showGroupButton)(
        "sliderChangeDepth", &MainMenuController::sliderChangeDepth)("is_delete_item", &MainMenuController::is_delete_item)(
        "popupBarAction", &MainMenuController::popupBarAction)(
        "popupSliderProperty", &MainMenuController::popupSliderProperty)(
        "lstHideWhenControlDoll", &MainMenuController::lstHideWhenControlDoll);
  }

 private:
  void OnSliderMoved(float value);
  Engine::EventToken overlayToken_ = 0, showGroupToken_ = 0;
  Engine::EventToken sliderToken_ = 0;
  Engine::Ref<Engine::UiSlider> subscribed_;
};

}  // namespace Orvik::Controller
