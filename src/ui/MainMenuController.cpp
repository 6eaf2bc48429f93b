#include "ui/MainMenuController.h"

#include <fmt/format.h>

#include "audio/GameAudio.h"
#include "common/SceneName.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "control/CameraController.h"
#include "control/GameController.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiCanvas.h"
#include "services/GameAds.h"
#include "ui/ButtonUI.h"
#include "ui/PopupSaveSlots.h"
#include "ui/SceneController.h"

namespace Orvik::Controller {

void MainMenuController::Awake() {
  if (instance_ && instance_ != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  instance_ = this;
  Engine::World::DontDestroyOnLoad(gameObject());
}

void MainMenuController::Start() {
  if (overlayButton) overlayToken_ = overlayButton->onClick.Subscribe([this] { HideListItem(); });
  if (showGroupButton)
    showGroupToken_ = showGroupButton->onClick.Subscribe([this] {
      if (groupItemController) groupItemController->OnClickShowGroup();
    });
  const auto bind = [this](const Engine::Ref<Engine::UiButton>& button, std::function<void()> action) {
    if (Engine::UiButton* b = button.Get()) buttonTokens_.emplace_back(b, b->onClick.Subscribe(std::move(action)));
  };
  bind(btnPause, [this] { PauseOrResume(); });
  bind(btnResume, [this] { PauseOrResume(); });
  bind(btnClearAll, [this] { ClearAll(); });
  bind(btnReload, [this] { ReloadCurrentScene(); });
  bind(btnSetting, [this] { ShowPopupSetting(); });
  bind(btnPauseSetting, [this] { ShowPopupSetting(); });
  bind(btnPauseHome, [this] { OnClickHome(); });
  bind(btnChooseMap, [this] { ShowPopupChooseMap(); });
  bind(btnTutorial, [this] { ShowPopupTutorial(); });
  if (Engine::UiSlider* cam = sliderMoveCam.Get())
    moveCamToken_ = cam->onValueChanged.Subscribe([this](float v) { OnMoveCam(v); });
  if (Engine::UiToggle* t = toggleDelete.Get())
    deleteToken_ = t->onValueChanged.Subscribe([this](bool on) {
      // A toggle raises no interface-tap flag itself; without it the same tap would reach the scene.
      Orvik::UI::ButtonUI::SetInterfaceTap(true);
      Invoke("DropInterfaceTap", Orvik::UI::ButtonUI::kClickUiSeconds, [] { Orvik::UI::ButtonUI::SetInterfaceTap(false); });
      if (on)
        DeleteSingleItem();
      else
        DeselectDeleteItem();
    });
  if (popupPause) popupPause->gameObject()->SetActive(is_pause);
  SetTimeScale();
  // The tutorial decides for itself whether it stays (it does on the first run only).
  if (Engine::GameObject* tutorial = FindPopup(popupTutorial, "PopupTutorial")) tutorial->SetActive(true);
  // The sandbox opens with the doll list showing.
  if (groupItemController)
    if (auto data = GetDataSandBox())
      if (auto dolls = data->FindCategory(Orvik::Data::SO::Category_Item::Doll)) groupItemController->OnForceShowFirst(dolls);
}

void MainMenuController::OnDestroy() {
  if (Engine::UiSlider* slider = subscribed_.Get()) slider->onValueChanged.Unsubscribe(sliderToken_);
  if (overlayButton) overlayButton->onClick.Unsubscribe(overlayToken_);
  for (auto& [button, token] : buttonTokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  buttonTokens_.clear();
  if (Engine::UiToggle* t = toggleDelete.Get()) t->onValueChanged.Unsubscribe(deleteToken_);
  if (showGroupButton) showGroupButton->onClick.Unsubscribe(showGroupToken_);
  if (Engine::UiSlider* cam = sliderMoveCam.Get()) cam->onValueChanged.Unsubscribe(moveCamToken_);
  if (instance_ == this) instance_ = nullptr;
}

std::shared_ptr<Orvik::Data::SO::DataSandBox> MainMenuController::GetDataSandBox() {
  if (!dataSandBox) {
    std::string error;
    dataSandBox = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
    if (!dataSandBox) Engine::Log::Errorf("Item lists: the catalogue could not be read: {}", error);
  }
  return dataSandBox;
}

void MainMenuController::HideListItem() {
  if (groupItemController) groupItemController->HideListItem();
  if (groupExtentController) groupExtentController->HideListItem();
}

void MainMenuController::ShowSliderChangeDepth(bool show) {
  Engine::UiSlider* slider = sliderChangeDepth.Get();
  if (!show) onActionChangeDepth = nullptr;
  if (!slider) return;
  if (show && subscribed_.Get() != slider) {
    sliderToken_ = slider->onValueChanged.Subscribe([this](float v) { OnSliderMoved(v); });
    subscribed_ = slider;
  }
  if (slider->gameObject()->activeSelf() != show) slider->gameObject()->SetActive(show);
}

void MainMenuController::OnChangeDepthWithTouch(float z) {
  Engine::UiSlider* slider = sliderChangeDepth.Get();
  GameController* gc = GameController::Get();
  if (slider && gc) slider->SetValueWithoutNotify(gc->OnChangeDepthWithTouch(z));
}

void MainMenuController::OnSliderMoved(float value) {
  GameController* gc = GameController::Get();
  if (onActionChangeDepth && gc) onActionChangeDepth(gc->OnChangeDepthDragger(value));
}

void MainMenuController::UpdateCurrentDoll(int current, int max) {
  dollCountText = fmt::format("{}/{}", current, max);
  if (Engine::UiText* text = txtCountDoll.Get()) text->text = dollCountText;
}

void MainMenuController::ShowPopupBarAction() {
  Orvik::UI::ActionBar::PopupBarAction* bar = popupBarAction.Get();
  if (!bar) return;
  // Already open on another object: it shows that object's bar now.
  if (bar->IsShown())
    bar->CheckBarType();
  else
    bar->OnShowPopup();
}

void MainMenuController::HideAllButtonWhenControlDoll(bool hide) {
  if (Engine::GameObject* group = objMainMenu.Get()) group->SetActive(!hide);
  for (const auto& o : lstHideWhenControlDoll)
    if (Engine::GameObject* object = o.Get()) object->SetActive(!hide);
}

bool MainMenuController::IsAnyPopupOpen() const {
  const auto shown = [](const Orvik::UI::PopupView* p) { return p && p->IsShown(); };
  const auto objShown = [](const Engine::GameObject* o) { return o && o->activeInHierarchy(); };
  if (shown(popupBarAction.Get()) || shown(popupSliderProperty.Get()) || shown(popupPause.Get()) ||
      shown(popupSetting.Get()) || objShown(popupChooseMap.Get()) || objShown(popupTutorial.Get()) ||
      objShown(popupJoystick.Get()) || Orvik::UI::PopupSaveSlots::AnyShown())
    return true;
  const SceneController* scenes = SceneController::Get();
  return scenes && (scenes->IsRateUsShown() || scenes->IsLoadingShown());
}

namespace {
void Deselect() {
  if (GameController* gc = GameController::Get()) gc->SetItemSelected(nullptr);
}
void Click() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}
void AskInterstitial() { GameAds::ShowInterstitialAd(); }
}  // namespace

void MainMenuController::Update() {
  if (Engine::Time::timeScale == 1.0f) Engine::Time::timeScale = TimeScale;
}

void MainMenuController::PauseOrResume() {
  Deselect();
  AskInterstitial();
  Click();
  is_pause = !is_pause;
  Engine::Time::timeScale = is_pause ? 0.0f : TimeScale;
  if (Orvik::UI::PopupView* panel = popupPause.Get()) {
    if (is_pause)
      panel->OnShowPopup();
    else
      panel->gameObject()->SetActive(false);
  }
  // Settings opened from the pause panel close with it.
  if (!is_pause)
    if (Orvik::UI::PopupSetting* setting = popupSetting.Get()) setting->gameObject()->SetActive(false);
}

void MainMenuController::ReloadCurrentScene() {
  AskInterstitial();
  if (auto* audio = Orvik::GameAudio::Get()) audio->StopAllSound();
  Click();
  is_first_game = false;
  is_delete_item = false;
  if (Engine::UiToggle* t = toggleDelete.Get()) t->SetIsOnWithoutNotify(false);
  SceneController::ReloadScene();
}

void MainMenuController::ClearAll() {
  AskInterstitial();
  Click();
  if (GameController* gc = GameController::Get()) gc->ClearAll();
}

void MainMenuController::DeleteSingleItem() {
  Deselect();
  AskInterstitial();
  Click();
  is_delete_item = true;
  if (Engine::UiToggle* t = toggleDelete.Get()) t->SetIsOnWithoutNotify(true);
}

void MainMenuController::DeselectDeleteItem() {
  Deselect();
  Click();
  is_delete_item = false;
  if (Engine::UiToggle* t = toggleDelete.Get()) t->SetIsOnWithoutNotify(false);
}

void MainMenuController::ShowPopupSetting() {
  AskInterstitial();
  Click();
  if (Orvik::UI::PopupSetting* setting = popupSetting.Get()) setting->OnShowPopup();
}

void MainMenuController::OnClickHome() {
  Deselect();
  AskInterstitial();
  // The title runs at the game's pace, not frozen by a pause left behind.
  is_pause = false;
  Engine::Time::timeScale = TimeScale;
  if (popupPause) popupPause->gameObject()->SetActive(false);
  if (popupSetting) popupSetting->gameObject()->SetActive(false);
  SceneController::LoadScene(Orvik::Utils::SceneName::Menu);
  gameObject()->SetActive(false);
}

Engine::GameObject* MainMenuController::FindPopup(Engine::Ref<Engine::GameObject>& ref, const char* name) {
  if (Engine::GameObject* o = ref.Get()) return o;
  Engine::GameObject* found = nullptr;
  const std::function<void(Engine::GameObject&)> walk = [&](Engine::GameObject& o) {
    for (const auto& child : o.children()) {
      if (found) return;
      if (child->name() == name && !child->isPendingDestroy()) found = child.get();
      else walk(*child);
    }
  };
  walk(*gameObject());
  ref = found;
  return found;
}

void MainMenuController::ShowPopupChooseMap() {
  Deselect();
  AskInterstitial();
  Click();
  if (Engine::GameObject* popup = FindPopup(popupChooseMap, "PopupChooseMap")) popup->SetActive(true);
  is_first_game = false;
}

void MainMenuController::ShowPopupTutorial() {
  Deselect();
  AskInterstitial();
  Click();
  if (Engine::GameObject* popup = FindPopup(popupTutorial, "PopupTutorial")) popup->SetActive(true);
}

void MainMenuController::OnChooseMap(int id) {
  AskInterstitial();
  auto data = GetDataSandBox();
  if (!data || id < 0 || static_cast<size_t>(id) >= data->lstSceneSandBox.size()) return;
  SceneController::LoadScene(data->lstSceneSandBox[static_cast<size_t>(id)]);
}

void MainMenuController::OnMoveCam(float value) {
  Deselect();
  if (CameraController* cam = CameraController::Get()) cam->OnChangePosCam(value);
}

void MainMenuController::ResetSlideMoveCam() {
  if (Engine::UiSlider* cam = sliderMoveCam.Get()) cam->SetValueWithoutNotify(0.5f);
}

void MainMenuController::ShowToolTipFire(bool enable) {
  Engine::GameObject* tip = txtToolTipFire.Get();
  if (!is_first_game || !tip) return;
  tip->SetActive(enable);
  if (!enable) return;
  Engine::Tween::KillByTarget(tip);
  Engine::Ref<Engine::GameObject> hide(tip);
  Engine::Tween::DelayedCall(kToolTipSeconds, [hide] {
    if (Engine::GameObject* o = hide.Get()) o->SetActive(false);
  }).SetLink(tip);
}

void MainMenuController::ShowNativeBannerAd(bool enable) {
  if (!nativeBannerAd) nativeBannerAd = gameObject()->GetComponentInChildren<Orvik::Helper::InGameNativeBannerAd>(true);
  Orvik::Helper::InGameNativeBannerAd* panel = nativeBannerAd.Get();
  if (!panel) return;
  if (enable)
    panel->ShowNativeBannerAd();
  else
    panel->HideNativeBannerAd();
}

void MainMenuController::OnBack() {
  // The overlay draws its canvas' children in order: the last one shown is on top.
  Engine::UiCanvas* canvas = gameObject()->GetComponentInChildren<Engine::UiCanvas>(true);
  if (canvas) {
    const auto& children = canvas->gameObject()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      Engine::GameObject& child = **it;
      if (!child.activeSelf() || child.isPendingDestroy()) continue;
      Orvik::UI::PopupView* popup = child.GetComponent<Orvik::UI::PopupView>();
      if (!popup) continue;
      if (popup == popupPause.Get())
        PauseOrResume();
      else
        popup->OnClosePopup();
      return;
    }
  }
  if (!is_pause) PauseOrResume();
}

void MainMenuController::SetTimeScale() { Engine::Time::timeScale = TimeScale; }

ORVIK_REGISTER_COMPONENT(MainMenuController)

}  // namespace Orvik::Controller
