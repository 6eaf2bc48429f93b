/*
 * Ties the button on the same object to the consent helper: a press asks UMP for the form, and the
 * provider's requirement status decides whether the button can be pressed.
 */
#include "services/PrivacyOptionsButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"
#include "services/UMP.h"

namespace Orvik::Controller {

void PrivacyOptionsButton::Start() {
  auto* button = GetComponent<Engine::UiButton>();
  if (!button) return;
  Engine::Ref<Engine::UiButton> ref(button);
  token_ = button->onClick.Subscribe([ref] {
    if (UMP* ump = UMP::Instance()) ump->ShowPrivacyOptionsForm(ref.Get(), nullptr);
  });
  Refresh();
}

// The requirement can change while the object is disabled, so it is read again on enabling.
void PrivacyOptionsButton::OnEnable() { Refresh(); }

void PrivacyOptionsButton::Refresh() {
  auto* button = GetComponent<Engine::UiButton>();
  if (!button) return;
  UMP* ump = UMP::Instance();
  button->interactable =
      ump && ump->provider()->GetPrivacyOptionsRequirementStatus() == PrivacyOptionsRequirementStatus::Required;
}

void PrivacyOptionsButton::OnDestroy() {
  if (auto* button = GetComponent<Engine::UiButton>()) button->onClick.Unsubscribe(token_);
}

ORVIK_REGISTER_COMPONENT(PrivacyOptionsButton)

}  // namespace Orvik::Controller
