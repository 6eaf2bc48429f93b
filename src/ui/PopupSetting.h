#pragma once
#include "engine/ui/UiButton.h"
#include "engine/ui/UiToggle.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The settings popup: one switch for sound (music and sounds together), one for the visual
// effects, one for the frame counter and one for ads, all kept in the stored settings so they
// hold across restarts. The frame counter and the ads belong to services that listen to the
// two events here (or read the stored keys when they start).
class PopupSetting : public PopupView {
  ORVIK_COMPONENT(PopupSetting)
 public:
  Engine::Ref<Engine::UiToggle> toggleVFX;
  Engine::Ref<Engine::UiToggle> toggleMusic;
  Engine::Ref<Engine::UiButton> btnClose;
  Engine::Ref<Engine::UiToggle> toggleFps;
  Engine::Ref<Engine::UiToggle> toggleAds;
  // Raised after the switch's value is stored.
  static inline Engine::Event<bool> onFpsSwitched;
  static inline Engine::Event<bool> onAdsSwitched;

  void Start() override;
  void OnDestroy() override;

  void SetMusic(bool value);
  void SetVFX(bool value);
  void SetFps(bool value);
  void SetAds(bool value);
  // What the switches show: the frame counter only when stored on, ads unless stored off.
  static bool IsFpsOn();
  static bool IsAdsOn();

  static void DeclareFields(auto& f) {
    f("toggleVFX", &PopupSetting::toggleVFX)("toggleMusic", &PopupSetting::toggleMusic)("btnClose",
                                                                                       &PopupSetting::btnClose);
    f("toggleFps", &PopupSetting::toggleFps)("toggleAds", &PopupSetting::toggleAds);
  }

 private:
  Engine::EventToken vfxToken_ = 0, musicToken_ = 0, closeToken_ = 0, fpsToken_ = 0, adsToken_ = 0;
};

}  // namespace Orvik::UI
