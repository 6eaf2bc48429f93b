#include "ui/MenuSceneUI.h"

#include "audio/GameAudio.h"
#include "common/SceneName.h"
#include "engine/core/SceneManager.h"

namespace Orvik::UI {

void MenuSceneUI::Start() {
  if (buttonPlay) subscription_ = buttonPlay->onClick.Subscribe([this] { OnClickPlay(); });
}

void MenuSceneUI::OnDestroy() {
  if (buttonPlay && subscription_) buttonPlay->onClick.Unsubscribe(subscription_);
}

void MenuSceneUI::OnClickPlay() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->PlayButton();
  Engine::SceneManager::LoadSceneAsync(Orvik::Utils::SceneName::Sandbox);
}

ORVIK_REGISTER_COMPONENT(MenuSceneUI)

}  // namespace Orvik::UI
