#pragma once
// A rectangle behind other controls (a coloured or pictured background) that can slide: its
// anchoredPosition moves to a target with the tween module, and the same replayable tween is
// reused for every slide (set the end, rewind, replay).
#include "engine/core/Tween.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiSprite.h"

namespace Engine {

class UiPanel : public UiElement {
  ORVIK_COMPONENT(UiPanel)
 public:
  Color color{0.08f, 0.09f, 0.12f, 0.85f};
  UiSprite sprite;
  float cornerRadius = 16;  // reference pixels
  float slideDuration = 0.3f;
  Ease slideEase = Ease::OutQuad;
  bool slideIgnoreTimeScale = false;

  static void DeclareFields(auto& f) {
    UiElement::DeclareFields(f);
    f("color", &UiPanel::color)("cornerRadius", &UiPanel::cornerRadius)("slideDuration", &UiPanel::slideDuration)(
        "slideIgnoreTimeScale", &UiPanel::slideIgnoreTimeScale);
    f.template Property<std::string>(
        "sprite", [](const UiPanel& p) { return p.sprite.path; }, [](UiPanel& p, std::string s) { p.sprite.path = s; });
  }

  // Slides from where it is now to `target` (an anchoredPosition) over slideDuration.
  void SlideTo(Vector2 target);
  // Jumps there, stopping a slide under way.
  void SnapTo(Vector2 target);
  bool sliding() const { return slide_.IsPlaying(); }
  // The replayable slide tween (made on first use), for callers that drive it themselves.
  Tween& slideTween();

  bool Draw(UiDrawContext& ctx, const UiRect& rect) override;
  void OnDestroy() override { slide_.Kill(); }

 private:
  Tween slide_;
};

}  // namespace Engine
