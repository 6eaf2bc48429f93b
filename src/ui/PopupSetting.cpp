/*
 * Keeps the settings switches and the stored settings in step. Start shows the stored values and
 * then subscribes the setters; each setter stores the new value before telling whoever acts on it.
 * Sound and visual effects are passed straight to their services, whereas the frame counter and
 * ads are announced through static events.
 */
#include "ui/PopupSetting.h"

#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "control/GameController.h"

namespace Orvik::UI {

using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

void PopupSetting::Start() {
  // An absent "effect" counts as on, as the game controller reads it; music is on only when
  // stored so (the audio service stores 1 on its first start).
  if (Engine::UiToggle* t = toggleMusic.Get()) {
    // The value is shown without notifying and before subscribing, so opening the popup neither
    // writes the setting back nor plays a click.
    t->SetIsOnWithoutNotify(GameUtils::GetIntLocal(KeyLocal::Music) == 1);
    musicToken_ = t->onValueChanged.Subscribe([this](bool v) { SetMusic(v); });
  }
  if (Engine::UiToggle* t = toggleVFX.Get()) {
    t->SetIsOnWithoutNotify(GameUtils::GetIntLocal(KeyLocal::Effect) != 0);
    vfxToken_ = t->onValueChanged.Subscribe([this](bool v) { SetVFX(v); });
  }
  if (Engine::UiToggle* t = toggleFps.Get()) {
    t->SetIsOnWithoutNotify(IsFpsOn());
    fpsToken_ = t->onValueChanged.Subscribe([this](bool v) { SetFps(v); });
  }
  if (Engine::UiToggle* t = toggleAds.Get()) {
    t->SetIsOnWithoutNotify(IsAdsOn());
    adsToken_ = t->onValueChanged.Subscribe([this](bool v) { SetAds(v); });
  }
  if (Engine::UiButton* b = btnClose.Get()) closeToken_ = b->onClick.Subscribe([this] { OnClosePopup(); });
}

void PopupSetting::OnDestroy() {
  if (Engine::UiToggle* t = toggleMusic.Get()) t->onValueChanged.Unsubscribe(musicToken_);
  if (Engine::UiToggle* t = toggleVFX.Get()) t->onValueChanged.Unsubscribe(vfxToken_);
  if (Engine::UiButton* b = btnClose.Get()) b->onClick.Unsubscribe(closeToken_);
  if (Engine::UiToggle* t = toggleFps.Get()) t->onValueChanged.Unsubscribe(fpsToken_);
  if (Engine::UiToggle* t = toggleAds.Get()) t->onValueChanged.Unsubscribe(adsToken_);
}

void PopupSetting::SetMusic(bool value) {
  // Stored first, so the choice is kept even when no audio service is running.
  GameUtils::SaveLocal(KeyLocal::Music, value ? 1 : 0);
  if (auto* audio = Orvik::GameAudio::Get()) {
    audio->Is_Music(value);
    // This flag belongs to the audio service; the stored Effect key is written by SetVFX alone.
    audio->Is_Effect(value);
    audio->ClickButton();
  }
}

void PopupSetting::SetVFX(bool value) {
  GameUtils::SaveLocal(KeyLocal::Effect, value ? 1 : 0);
  if (auto* gc = Orvik::Controller::GameController::Get()) gc->SetEffect(value);
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

// Only a stored 1 counts as on, whereas IsAdsOn takes anything but 0: a stored 2 would read as off
// here and on there.
bool PopupSetting::IsFpsOn() { return GameUtils::GetIntLocal(KeyLocal::Fps) == 1; }

bool PopupSetting::IsAdsOn() { return GameUtils::GetIntLocal(KeyLocal::Ads) != 0; }

void PopupSetting::SetFps(bool value) {
  GameUtils::SaveLocal(KeyLocal::Fps, value ? 1 : 0);
  // Raised after saving, so a listener that calls IsFpsOn already gets the new value.
  onFpsSwitched.Invoke(value);
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

void PopupSetting::SetAds(bool value) {
  GameUtils::SaveLocal(KeyLocal::Ads, value ? 1 : 0);
  onAdsSwitched.Invoke(value);
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

ORVIK_REGISTER_COMPONENT(PopupSetting)

}  // namespace Orvik::UI
