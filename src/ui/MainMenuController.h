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
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"
#include "ui/GroupExtentController.h"
#include "ui/GroupItemController.h"
#include "ui/PopupBarAction.h"
#include "ui/PopupSetting.h"
#include "ui/PopupSliderProperty.h"
#include "ui/PopupView.h"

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
  // The doll counter and the overlay's buttons. The delete button is a toggle so it shows
  // while delete mode is armed.
  Engine::Ref<Engine::UiText> txtCountDoll;
  Engine::Ref<Engine::UiButton> btnPause, btnClearAll, btnReload, btnSetting;
  Engine::Ref<Engine::UiToggle> toggleDelete;
  // The pause panel (shown exactly while paused) and its buttons; the settings popup.
  Engine::Ref<Orvik::UI::PopupView> popupPause;
  Engine::Ref<Engine::UiButton> btnResume, btnPauseSetting, btnPauseHome;
  Engine::Ref<Orvik::UI::PopupSetting> popupSetting;
  bool is_pause = false;
  bool is_first_game = true;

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
  // Keeps the game's pace: something that left the time scale at exactly 1 is undone, a
  // paused game (0) stays paused.
  void Update() override;
  void PauseOrResume();
  void ReloadCurrentScene();
  void ClearAll();
  void DeleteSingleItem();
  void ShowPopupSetting();
  void OnClickHome();

  void ShowSliderChangeDepth(bool show) override;
  void OnChangeDepthWithTouch(float z) override;
  void SetActionChangeDepth(std::function<void(float)> action) override { onActionChangeDepth = std::move(action); }
  void ShowToolTipFire(bool) override {}
  bool IsDeleteItem() const override { return is_delete_item; }
  void DeselectDeleteItem() override;
  bool IsAnyPopupOpen() const override;

  // Loads map number `id` of the catalogue's sandbox maps (the map popup's cards); an id past
  // the list loads nothing.
  void OnChooseMap(int id);

  static void DeclareFields(auto& f) {
    f("TimeScale", &MainMenuController::TimeScale)("groupItemController", &MainMenuController::groupItemController)(
        "groupExtentController", &MainMenuController::groupExtentController)(
        "overlayButton", &MainMenuController::overlayButton)("showGroupButton", &MainMenuController::showGroupButton)(
        "sliderChangeDepth", &MainMenuController::sliderChangeDepth)("is_delete_item", &MainMenuController::is_delete_item)(
        "popupBarAction", &MainMenuController::popupBarAction)(
        "popupSliderProperty", &MainMenuController::popupSliderProperty)(
        "lstHideWhenControlDoll", &MainMenuController::lstHideWhenControlDoll)(
        "txtCountDoll", &MainMenuController::txtCountDoll)("btnPause", &MainMenuController::btnPause)(
        "btnClearAll", &MainMenuController::btnClearAll)("btnReload", &MainMenuController::btnReload)(
        "btnSetting", &MainMenuController::btnSetting)("toggleDelete", &MainMenuController::toggleDelete)(
        "popupPause", &MainMenuController::popupPause)("btnResume", &MainMenuController::btnResume)(
        "btnPauseSetting", &MainMenuController::btnPauseSetting)("btnPauseHome", &MainMenuController::btnPauseHome)(
        "popupSetting", &MainMenuController::popupSetting)("is_pause", &MainMenuController::is_pause)(
        "is_first_game", &MainMenuController::is_first_game);
  }

 private:
  void OnSliderMoved(float value);
  Engine::EventToken overlayToken_ = 0, showGroupToken_ = 0;
  Engine::EventToken sliderToken_ = 0;
  // Each overlay button with its handler token, dropped when the menu goes.
  std::vector<std::pair<Engine::Ref<Engine::UiButton>, Engine::EventToken>> buttonTokens_;
  Engine::EventToken deleteToken_ = 0;
  Engine::Ref<Engine::UiSlider> subscribed_;
};

}  // namespace Orvik::Controller
