#pragma once
#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// Opens a popup from a button that lives outside it: a popup starts hidden, and hidden
// objects do not wake, so it cannot listen for its own opening.
class ButtonOpenPopup : public Engine::Component {
  ORVIK_COMPONENT(ButtonOpenPopup)
 public:
  Engine::Ref<Engine::UiButton> button;
  Engine::Ref<PopupView> popup;

  static void DeclareFields(auto& f) { f("button", &ButtonOpenPopup::button)("popup", &ButtonOpenPopup::popup); }

  void Start() override;
  void OnDestroy() override;

 private:
  Engine::EventToken token_ = 0;
};

}  // namespace Orvik::UI
