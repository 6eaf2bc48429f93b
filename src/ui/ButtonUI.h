#pragma once
#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"

namespace Orvik::UI {

// A push button that also tells the touch input the tap belonged to the interface: the flag
// is raised before the button's own click handlers run and dropped 0.1 s of game time later,
// so the same tap does nothing in the scene.
class ButtonUI : public Engine::UiButton {
  ORVIK_COMPONENT(ButtonUI)
 public:
  // Raises or drops the touch input's interface-tap flag (its `is_click_ui`); nothing when
  // the scene has no touch input. Category buttons and slots use it too.
  static void SetInterfaceTap(bool value);
  // How long the flag stays up after a tap on a control, in game seconds.
  static constexpr float kClickUiSeconds = 0.1f;

  static void DeclareFields(auto& f) { Engine::UiButton::DeclareFields(f); }

  void Awake() override;
  void OnDestroy() override;
  void OnPointerClick();
  void SetClickUI();
  void OnDelayClickUI();

 private:
  Engine::EventToken token_ = 0;
};

}  // namespace Orvik::UI
