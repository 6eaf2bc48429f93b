#include "ui/ButtonOpenPopup.h"

#include "audio/GameAudio.h"
#include "control/GameController.h"

namespace Orvik::UI {

void ButtonOpenPopup::Start() {
  if (Engine::UiButton* b = button.Get())
    token_ = b->onClick.Subscribe([this] {
      // A popup over the sandbox ends any pick in progress, as the menu's other buttons do.
      if (auto* gc = Orvik::Controller::GameController::Get()) gc->SetItemSelected(nullptr);
      if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
      if (PopupView* p = popup.Get()) p->OnShowPopup();
    });
}

void ButtonOpenPopup::OnDestroy() {
  if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token_);
}

ORVIK_REGISTER_COMPONENT(ButtonOpenPopup)

}  // namespace Orvik::UI
