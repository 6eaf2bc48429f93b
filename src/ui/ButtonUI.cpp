#include "ui/ButtonUI.h"

#include "control/InputController.h"

namespace Orvik::UI {

void ButtonUI::SetInterfaceTap(bool value) {
  if (auto* input = Orvik::Controller::InputController::Get()) input->SetClickUI(value);
}

void ButtonUI::Awake() {
  // Subscribed before anything the template or other components add, so the flag is up
  // before the button's own handlers run.
  token_ = onClick.Subscribe([this] { OnPointerClick(); });
}

void ButtonUI::OnDestroy() {
  onClick.Unsubscribe(token_);
  // Its delayed reset dies with it; the flag must not outlive the tap that raised it.
  if (IsInvoking("OnDelayClickUI")) SetInterfaceTap(false);
}

void ButtonUI::OnPointerClick() { SetClickUI(); }

void ButtonUI::SetClickUI() {
  SetInterfaceTap(true);
  CancelInvoke("OnDelayClickUI");
  Invoke("OnDelayClickUI", kClickUiSeconds, [this] { OnDelayClickUI(); });
}

void ButtonUI::OnDelayClickUI() { SetInterfaceTap(false); }

ORVIK_REGISTER_COMPONENT(ButtonUI)

}  // namespace Orvik::UI
