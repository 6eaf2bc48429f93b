/*
 * Connects the title's play button to a handler that plays the button sound and then has the scene
 * controller load the sandbox; the subscription lasts from Start to OnDestroy.
 */
#include "ui/MenuSceneUI.h"

#include "audio/GameAudio.h"
#include "common/SceneName.h"
#include "ui/SceneController.h"

namespace Orvik::UI {

void MenuSceneUI::Start() {
  if (buttonPlay) subscription_ = buttonPlay->onClick.Subscribe([this] { OnClickSandbox(); });
}

void MenuSceneUI::OnDestroy() {
  if (buttonPlay && subscription_) buttonPlay->onClick.Unsubscribe(subscription_);
}

void MenuSceneUI::OnClickSandbox() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->PlayButton();
  Orvik::Controller::SceneController::LoadScene(Orvik::Utils::SceneName::Sandbox);
}

ORVIK_REGISTER_COMPONENT(MenuSceneUI)

}  // namespace Orvik::UI
