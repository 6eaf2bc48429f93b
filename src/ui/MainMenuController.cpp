#include "ui/MainMenuController.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "control/GameController.h"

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
  // The sandbox opens with the doll list showing.
  if (groupItemController)
    if (auto data = GetDataSandBox())
      if (auto dolls = data->FindCategory(Orvik::Data::SO::Category_Item::Doll)) groupItemController->OnForceShowFirst(dolls);
}

void MainMenuController::OnDestroy() {
  if (Engine::UiSlider* slider = subscribed_.Get()) slider->onValueChanged.Unsubscribe(sliderToken_);
  if (overlayButton) overlayButton->onClick.Unsubscribe(overlayToken_);
  if (showGroupButton) showGroupButton->onClick.Unsubscribe(showGroupToken_);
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

void MainMenuController::UpdateCurrentDoll(int current, int max) { dollCountText = fmt::format("{}/{}", current, max); }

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
  const auto shown = [](const Orvik::UI::PopupView* p) { return p && p->IsShown(); };
  return shown(popupBarAction.Get()) || shown(popupSliderProperty.Get());
}

void MainMenuController::SetTimeScale() { Engine::Time::timeScale = TimeScale; }

ORVIK_REGISTER_COMPONENT(MainMenuController)

}  // namespace Orvik::Controller
