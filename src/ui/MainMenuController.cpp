/*
 * Runs the sandbox's menu overlay as one persistent instance that outlives scene loads. Start ties
 * the buttons, the delete toggle and the tab to the handlers below and keeps their tokens, which
 * OnDestroy uses to unsubscribe. The handlers act through the game controller, the scene manager,
 * the popups and the global time scale. Pause, pace and delete mode live in members, so they carry
 * over from scene to scene until a handler resets them.
 */
#include "ui/MainMenuController.h"

#include <fmt/format.h>

#include "audio/GameAudio.h"
#include "common/SceneName.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "control/GameController.h"
#include "services/GameAds.h"
#include "ui/ButtonUI.h"

namespace Orvik::Controller {

void MainMenuController::Awake() {
  // A second copy destroys itself before it claims instance_ or asks to persist. OnDestroy clears
  // instance_ only for its owner, so the copy's end leaves the first menu registered.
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
  // Skips buttons that are not assigned, and stores each button beside its token so that OnDestroy
  // can undo exactly the subscriptions made here.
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
  if (Engine::UiToggle* t = toggleDelete.Get())
    deleteToken_ = t->onValueChanged.Subscribe([this](bool on) {
      // A toggle raises no interface-tap flag itself; without it the same tap would reach the scene.
      Orvik::UI::ButtonUI::SetInterfaceTap(true);
      // The flag raised above has to be lowered again by hand. The delay keeps it up for
      // kClickUiSeconds, long enough to cover the tap that moved the toggle.
      Invoke("DropInterfaceTap", Orvik::UI::ButtonUI::kClickUiSeconds, [] { Orvik::UI::ButtonUI::SetInterfaceTap(false); });
      if (on)
        DeleteSingleItem();
      else
        DeselectDeleteItem();
    });
  // is_pause is a declared field, so the panel is matched to whatever value it holds instead of
  // being assumed closed.
  if (popupPause) popupPause->gameObject()->SetActive(is_pause);
  // The sandbox opens with the doll list showing.
  if (groupItemController)
    if (auto data = GetDataSandBox())
      if (auto dolls = data->FindCategory(Orvik::Data::SO::Category_Item::Doll)) groupItemController->OnForceShowFirst(dolls);
}

void MainMenuController::OnDestroy() {
  // The token belongs to the slider recorded in subscribed_, which is why that reference is used
  // here and not sliderChangeDepth, which can be assigned anew.
  if (Engine::UiSlider* slider = subscribed_.Get()) slider->onValueChanged.Unsubscribe(sliderToken_);
  if (overlayButton) overlayButton->onClick.Unsubscribe(overlayToken_);
  for (auto& [button, token] : buttonTokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  buttonTokens_.clear();
  if (Engine::UiToggle* t = toggleDelete.Get()) t->onValueChanged.Unsubscribe(deleteToken_);
  if (showGroupButton) showGroupButton->onClick.Unsubscribe(showGroupToken_);
  if (instance_ == this) instance_ = nullptr;
}

std::shared_ptr<Orvik::Data::SO::DataSandBox> MainMenuController::GetDataSandBox() {
  // Loaded on the first call and shared afterwards. A failed load leaves the pointer null, so the
  // next call tries again and logs again; callers have to test the result.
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

// Hiding drops the depth action first, even when there is no slider, so a late slider event cannot
// move an object that was let go. Showing subscribes only when subscribed_ is not already this
// slider; without that test each show would add another handler, and one drag would report its
// depth several times.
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
  // Set without notifying: the touch has already produced this depth, and an event would run
  // OnSliderMoved and send it through the action a second time.
  if (slider && gc) slider->SetValueWithoutNotify(gc->OnChangeDepthWithTouch(z));
}

void MainMenuController::OnSliderMoved(float value) {
  GameController* gc = GameController::Get();
  // The opposite direction to OnChangeDepthWithTouch: the raw slider value is turned into a depth
  // by the game controller before the holder's action receives it.
  if (onActionChangeDepth && gc) onActionChangeDepth(gc->OnChangeDepthDragger(value));
}

void MainMenuController::UpdateCurrentDoll(int current, int max) {
  // The string is kept even when no text widget is assigned. A call with 3 and 10 gives "3/10".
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
  for (const auto& o : lstHideWhenControlDoll)
    if (Engine::GameObject* object = o.Get()) object->SetActive(!hide);
}

bool MainMenuController::IsAnyPopupOpen() const {
  // All four popups are passed as PopupView pointers; one that is unassigned counts as closed.
  const auto shown = [](const Orvik::UI::PopupView* p) { return p && p->IsShown(); };
  return shown(popupBarAction.Get()) || shown(popupSliderProperty.Get()) || shown(popupPause.Get()) ||
         shown(popupSetting.Get());
}

namespace {
void Deselect() {
  if (GameController* gc = GameController::Get()) gc->SetItemSelected(nullptr);
}
void Click() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}
}  // namespace

void MainMenuController::Update() {
  // Exact comparison is intended. With the default TimeScale of 1.5, a scale of 1 becomes 1.5 on
  // the next update, while 0 from a pause, or any other value, is left alone.
  if (Engine::Time::timeScale == 1.0f) Engine::Time::timeScale = TimeScale;
}

// Serves both the pause and the resume button by flipping is_pause, so everything after the flip
// must read the new value. The selection is dropped either way.
void MainMenuController::PauseOrResume() {
  Deselect();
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
  // Sounds are stopped before the click is played; in the other order the click would be cut off
  // as well.
  if (auto* audio = Orvik::GameAudio::Get()) audio->StopAllSound();
  Click();
  // The menu survives the reload, so these flags would otherwise keep their old values in the
  // fresh scene. The toggle is set silently because its handler would run DeselectDeleteItem and
  // play a second click.
  is_first_game = false;
  is_delete_item = false;
  if (Engine::UiToggle* t = toggleDelete.Get()) t->SetIsOnWithoutNotify(false);
  const std::string scene = Engine::SceneManager::GetActiveScene().name();
  if (!scene.empty()) Engine::SceneManager::LoadScene(scene);
}

void MainMenuController::ClearAll() {
  Click();
  if (GameController* gc = GameController::Get()) gc->ClearAll();
}

// Reached from the toggle's own handler as well as directly. Setting the toggle silently keeps it
// in step with is_delete_item without calling back into this method; DeselectDeleteItem relies on
// the same.
void MainMenuController::DeleteSingleItem() {
  Deselect();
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
  Click();
  if (Orvik::UI::PopupSetting* setting = popupSetting.Get()) setting->OnShowPopup();
}

void MainMenuController::OnClickHome() {
  Deselect();
  // The title runs at the game's pace, not frozen by a pause left behind.
  is_pause = false;
  Engine::Time::timeScale = TimeScale;
  if (popupPause) popupPause->gameObject()->SetActive(false);
  if (popupSetting) popupSetting->gameObject()->SetActive(false);
  Engine::SceneManager::LoadSceneAsync(Orvik::Utils::SceneName::Menu);
  // The load does not remove this object, so it is switched off here or it would stay on top of
  // the title.
  gameObject()->SetActive(false);
}

void MainMenuController::OnChooseMap(int id) {
  // Comes before the checks, so the ad call is made on every choice, including one that loads no
  // map.
  Orvik::Controller::GameAds::ShowInterstitialAd();
  auto data = GetDataSandBox();
  // With three maps, ids 0 to 2 pass, while -1 and 3 return. Negative ids are rejected before the
  // cast to an unsigned type.
  if (!data || id < 0 || static_cast<size_t>(id) >= data->lstSceneSandBox.size()) return;
  // The reference points into the catalogue, which the local shared pointer keeps alive until this
  // method returns.
  const std::string& scene = data->lstSceneSandBox[static_cast<size_t>(id)];
  // The map already open stays as it is (reload is its own button).
  if (scene == Engine::SceneManager::GetActiveScene().name()) return;
  Engine::SceneManager::LoadSceneAsync(scene);
}

void MainMenuController::SetTimeScale() { Engine::Time::timeScale = TimeScale; }

ORVIK_REGISTER_COMPONENT(MainMenuController)

}  // namespace Orvik::Controller
