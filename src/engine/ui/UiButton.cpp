/*
 * Draws a button as an ImGui button with the icon and label painted over it, then reports a click.
 * The control's own flag and the one inherited through the context must both allow interaction. A
 * click goes to AnyClicked first and then to onClick, whereas Press invokes onClick alone.
 */
#include "engine/ui/UiButton.h"

#include <algorithm>

#include "engine/ui/UiDrawContext.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace Engine {

bool UiButton::Draw(UiDrawContext& ctx, const UiRect& rect) {
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  const bool enabled = interactable && ctx.interactable;
  ImGui::SetCursorScreenPos(tl);
  ImGui::BeginDisabled(!enabled);
  const ImVec4 base(color.r, color.g, color.b, color.a);
  ImGui::PushStyleColor(ImGuiCol_Button, base);
  // Hover brightens each channel by 15%, capped at 1, and holding darkens it by a quarter; alpha
  // stays as it is.
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(std::min(1.0f, base.x * 1.15f), std::min(1.0f, base.y * 1.15f),
                                                       std::min(1.0f, base.z * 1.15f), base.w));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(base.x * 0.75f, base.y * 0.75f, base.z * 0.75f, base.w));
  const bool pressed = ImGui::Button("##button", ImVec2(br.x - tl.x, br.y - tl.y));
  // The count must match the three pushes above, or the colours leak into later controls.
  ImGui::PopStyleColor(3);
  ImGui::EndDisabled();
  // The icon fills the button above the label (or all of it without one).
  UiRect iconRect = rect;
  const float pad = 8 * ctx.scale;
  iconRect.min += Vector2(pad, pad);
  iconRect.max -= Vector2(pad, pad);
  UiRect labelRect = rect;
  // Splits the button into a label strip below and the icon above; y grows upwards here. With font
  // size 36 at scale 1 the strip is 46.8 + 8 = 54.8 high, exactly where the icon's area begins.
  if (icon.Get() && !label.empty()) {
    const float labelH = fontSize * ctx.scale * 1.3f;
    iconRect.min.y += labelH;
    labelRect.max.y = rect.min.y + labelH + pad;
  }
  UiImage::DrawSprite(ctx, icon, iconRect, Color(1, 1, 1, enabled ? 1.0f : 0.5f), true);
  UiText::DrawLabel(ctx, label, labelRect, fontSize, Color(textColor.r, textColor.g, textColor.b, textColor.a * (enabled ? 1.0f : 0.5f)),
                    UiTextAlign::Center, false);
  if (pressed && enabled && ctx.ClickAllowed()) {
    AnyClicked().Invoke(*this);
    onClick.Invoke();
  }
  return true;
}

Event<UiButton&>& UiButton::AnyClicked() {
  static Event<UiButton&> clicked;
  return clicked;
}

ORVIK_REGISTER_COMPONENT(UiButton)

}  // namespace Engine
