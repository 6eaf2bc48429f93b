#include "ui/MainMenuController.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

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

void MainMenuController::UpdateCurrentDoll(int current, int max) { dollCountText = fmt::format("{}/{}", current, max); }

void MainMenuController::SetTimeScale() { Engine::Time::timeScale = TimeScale; }

ORVIK_REGISTER_COMPONENT(MainMenuController)

}  // namespace Orvik::Controller
