#pragma once
#include "engine/core/Fields.h"
#include "engine/ui/UiButton.h"

namespace Orvik::UI {

// The title screen: its play button takes the player into the sandbox.
class MenuSceneUI : public Engine::Component {
  ORVIK_COMPONENT(MenuSceneUI)
 public:
  Engine::Ref<Engine::UiButton> buttonPlay;
  void Start() override;
  void OnDestroy() override;
  void OnClickSandbox();

  static void DeclareFields(auto& f) { f("buttonPlay", &MenuSceneUI::buttonPlay); }

 private:
  Engine::EventToken subscription_ = 0;
};

}  // namespace Orvik::UI
