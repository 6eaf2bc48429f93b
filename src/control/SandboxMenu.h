#pragma once
#include <functional>

#include "engine/core/Fields.h"

namespace Orvik::Controller {

// The sandbox's menu overlay as the controllers below it see it: what they show on it and
// what they read back. The menu registers itself when it wakes and survives scene loads.
class SandboxMenu : public Engine::Component {
 public:
  static SandboxMenu* Get() { return instance_; }

  virtual float GetTimeScale() const = 0;
  virtual void UpdateCurrentDoll(int current, int max) = 0;
  virtual void ShowPopupBarAction() = 0;
  virtual void ResetSlideMoveCam() = 0;
  virtual void ShowNativeBannerAd(bool show) = 0;
  virtual void ShowToolTipFire(bool show) = 0;
  // The delete tool is armed: the next tap on a held item removes it.
  virtual bool IsDeleteItem() const = 0;
  virtual void DeselectDeleteItem() = 0;
  virtual bool IsAnyPopupOpen() const = 0;
  // Shows or hides the depth slider; hiding it also drops its callback.
  virtual void ShowSliderChangeDepth(bool show) = 0;
  // Puts the slider at world depth `z` without calling back.
  virtual void OnChangeDepthWithTouch(float z) = 0;
  // Called with a world depth whenever the player moves the slider.
  virtual void SetActionChangeDepth(std::function<void(float)> action) = 0;

 protected:
  static inline SandboxMenu* instance_ = nullptr;
};

}  // namespace Orvik::Controller
