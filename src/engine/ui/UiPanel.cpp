/*
 * Draws a background and slides it by tweening anchoredPosition, which Place reads when the panel
 * is next laid out. One tween is made on first use and kept for later slides.
 */
#include "engine/ui/UiPanel.h"

#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiImage.h"

namespace Engine {

Tween& UiPanel::slideTween() {
  // Duration, ease and time-scale choice are read only here, so changing those fields later does
  // not alter an existing tween.
  if (!slide_) {
    slide_ = Tween::ToVector([this] { return Vector3(anchoredPosition, 0); },
                             [this](const Vector3& v) { anchoredPosition = Vector2(v.x, v.y); },
                             Vector3(anchoredPosition, 0), slideDuration)
                 .SetEase(slideEase)
                 .SetUpdate(slideIgnoreTimeScale)
                 .SetAutoKill(false)
                 .SetLink(this);
    slide_.Pause();
  }
  return slide_;
}

void UiPanel::SlideTo(Vector2 target) {
  Tween& t = slideTween();
  t.ChangeEndValue(Vector3(target, 0), true);
  t.Restart();
}

void UiPanel::SnapTo(Vector2 target) {
  // A running slide would otherwise overwrite the new position on its next update.
  if (slide_) slide_.Pause();
  anchoredPosition = target;
}

bool UiPanel::Draw(UiDrawContext& ctx, const UiRect& rect) {
  if (sprite.Get()) {
    UiImage::DrawSprite(ctx, sprite, rect, color, false);
  } else if (color.a > 0) {
    ImGui::GetWindowDrawList()->AddRectFilled(ctx.TopLeft(rect), ctx.BottomRight(rect), ctx.Col(color),
                                              cornerRadius * ctx.scale);
  }
  return true;
}

ORVIK_REGISTER_COMPONENT(UiPanel)

}  // namespace Engine
