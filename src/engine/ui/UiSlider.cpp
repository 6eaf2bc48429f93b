/*
 * Keeps one float inside a range and draws it either as a touch-driven ImGui slider or as a
 * passive progress bar. Setters, loaded fields and drags all pass through Clamp, and a drag ends
 * in SetValue, so it notifies listeners just as a call from code does.
 */
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiDrawContext.h"

namespace Engine {

float UiSlider::Clamp(float v) const {
  // NaN would pass through std::clamp, and the limits are sorted because std::clamp needs low <=
  // high; a range may thus run backwards.
  if (!std::isfinite(v)) return minValue;
  return std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void UiSlider::SetValue(float v) {
  v = Clamp(v);
  if (v == value_) return;
  // Stored before the event fires, so a handler reads the new value, and one that sets the same
  // value again stops at the check above.
  value_ = v;
  onValueChanged.Invoke(v);
}

void UiSlider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float UiSlider::normalizedValue() const {
  // A range of 10 down to 0 with value 4 gives (4 - 10) / (0 - 10) = 0.6; an empty range would
  // divide by zero.
  return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

bool UiSlider::Draw(UiDrawContext& ctx, const UiRect& rect) {
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  const ImVec2 size(br.x - tl.x, br.y - tl.y);
  const bool enabled = interactable && ctx.interactable;
  // The limits are public and may have changed since the last frame; this correction does not
  // notify.
  value_ = Clamp(value_);
  if (progressBar) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float round = std::min(size.x, size.y) * 0.5f;
    dl->AddRectFilled(tl, br, ctx.Col(fillColor), round);
    const float t = normalizedValue();
    if (t > 0) {
      // Never thinner than round ends allow, so a little progress still shows.
      const float thick = std::min(size.x, size.y);
      if (vertical)
        dl->AddRectFilled(ImVec2(tl.x, br.y - std::max(size.y * t, thick)), br, ctx.Col(barColor), round);
      else
        dl->AddRectFilled(tl, ImVec2(tl.x + std::max(size.x * t, thick), br.y), ctx.Col(barColor), round);
    }
    return true;
  }
  float v = value_;
  ImGui::SetCursorScreenPos(tl);
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(fillColor.r, fillColor.g, fillColor.b, fillColor.a));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(fillColor.r, fillColor.g, fillColor.b, fillColor.a));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(fillColor.r, fillColor.g, fillColor.b, fillColor.a));
  // The grab spans the slider's thickness: a big, thumb-friendly handle.
  ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(24.0f * ctx.scale, std::min(size.x, size.y)));
  bool changed;
  if (vertical) {
    changed = ImGui::VSliderFloat("##slider", size, &v, minValue, maxValue, "");
  } else {
    // SliderFloat is as tall as its font plus twice this padding: for 80 pixels and a 36 pixel
    // font, 22 + 36 + 22.
    const float pad = std::max(0.0f, (size.y - ImGui::GetFontSize()) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, pad));
    ImGui::SetNextItemWidth(size.x);
    changed = ImGui::SliderFloat("##slider", &v, minValue, maxValue, "");
    ImGui::PopStyleVar();
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  ImGui::EndDisabled();
  if (changed && enabled) SetValue(v);
  return true;
}

ORVIK_REGISTER_COMPONENT(UiSlider)

}  // namespace Engine
