#pragma once
#include "engine/ui/UiButton.h"
#include "engine/ui/UiToggle.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The settings popup: one switch for sound (music and sounds together) and one for the visual
// effects, both kept in the stored settings so they hold across restarts.
class PopupSetting : public PopupView {
  ORVIK_COMPONENT(PopupSetting)
 public:
  Engine::Ref<Engine::UiToggle> toggleVFX;
  Engine::Ref<Engine::UiToggle> toggleMusic;
  Engine::Ref<Engine::UiButton> btnClose;

  void Start() override;
  void OnDestroy() override;

  void SetMusic(bool value);
  void SetVFX(bool value);

  static void DeclareFields(auto& f) {
    f("toggleVFX", &PopupSetting::toggleVFX)("toggleMusic", &PopupSetting::toggleMusic)("btnClose",
                                                                                       &PopupSetting::btnClose);
  }

 private:
  Engine::EventToken vfxToken_ = 0, musicToken_ = 0, closeToken_ = 0;
};

}  // namespace Orvik::UI
