/*
 * Shows a two-state control and flips its state on a click. Draw lays an invisible ImGui button
 * over the rectangle for input, then paints either a tick box with a label or a filled panel with
 * an icon and label. A click and Press both go through SetIsOn, so listeners hear of either.
 */
#include "engine/ui/UiToggle.h"

#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace Engine {

void UiToggle::SetIsOn(bool on) {
  // An unchanged value raises no event. The state is stored before the event, so a listener that
  // reads isOn() gets the new value.
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.Invoke(on);
}

bool UiToggle::Draw(UiDrawContext& ctx, const UiRect& rect) {
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  const bool enabled = interactable && ctx.interactable;
  ImGui::SetCursorScreenPos(tl);
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::InvisibleButton("##toggle", ImVec2(br.x - tl.x, br.y - tl.y));
  const bool held = ImGui::IsItemActive();
  ImGui::EndDisabled();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float round = 12 * ctx.scale;
  Color bg = isOn_ ? onColor : offColor;
  if (held) bg = Color(bg.r * 0.8f, bg.g * 0.8f, bg.b * 0.8f, bg.a);
  if (!enabled) bg.a *= 0.5f;
  UiRect content = rect;
  if (showCheckmark) {
    // A tick box at the left; the toggle's colours stay with the box.
    const float box = std::min(rect.size().y, 56 * ctx.scale);
    const UiRect b{{rect.min.x, rect.center().y - box / 2}, {rect.min.x + box, rect.center().y + box / 2}};
    dl->AddRectFilled(ctx.TopLeft(b), ctx.BottomRight(b), ctx.Col(bg), round);
    if (isOn_) {
      const ImVec2 a = ctx.ToIm({b.min.x + box * 0.22f, b.min.y + box * 0.52f});
      const ImVec2 m = ctx.ToIm({b.min.x + box * 0.42f, b.min.y + box * 0.28f});
      const ImVec2 e = ctx.ToIm({b.min.x + box * 0.80f, b.min.y + box * 0.75f});
      dl->AddLine(a, m, ctx.Col(textColor), 6 * ctx.scale);
      dl->AddLine(m, e, ctx.Col(textColor), 6 * ctx.scale);
    }
    content.min.x += box + 12 * ctx.scale;
    UiText::DrawLabel(ctx, label, content, fontSize, textColor, UiTextAlign::Left, false);
  } else {
    dl->AddRectFilled(tl, br, ctx.Col(bg), round);
    UiRect iconRect = rect;
    const float pad = 8 * ctx.scale;
    iconRect.min += Vector2(pad, pad);
    iconRect.max -= Vector2(pad, pad);
    UiRect labelRect = rect;
    if (icon.Get() && !label.empty()) {
      // With font size 32 and scale 1, labelH is 41.6 and pad is 8: the label strip ends 49.6
      // above rect.min.y, just where the icon area begins.
      const float labelH = fontSize * ctx.scale * 1.3f;
      iconRect.min.y += labelH;
      labelRect.max.y = rect.min.y + labelH + pad;
    }
    UiImage::DrawSprite(ctx, icon, iconRect, Color(1, 1, 1, 1), true);
    UiText::DrawLabel(ctx, label, labelRect, fontSize, textColor, UiTextAlign::Center, false);
  }
  // The flip comes after the painting, so the new colours show from the next Draw.
  if (pressed && enabled && ctx.ClickAllowed()) SetIsOn(!isOn_);
  return true;
}

ORVIK_REGISTER_COMPONENT(UiToggle)

}  // namespace Engine
