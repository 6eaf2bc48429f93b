/*
 * Turns an invisible ImGui button into pointer events in bottom-left screen coordinates. A press
 * sends onPointerDown, each later movement onDrag, and the lift onPointerUp, followed by onEndDrag
 * if it counted as a drag.
 */
#include "engine/ui/UiPointerArea.h"

#include "engine/ui/UiDrawContext.h"

namespace Engine {

bool UiPointerArea::Draw(UiDrawContext& ctx, const UiRect& rect) {
  const ImVec2 tl = ctx.TopLeft(rect), br = ctx.BottomRight(rect);
  const bool enabled = interactable && ctx.interactable;
  ImGui::SetCursorScreenPos(tl);
  ImGui::BeginDisabled(!enabled);
  ImGui::InvisibleButton("##area", ImVec2(br.x - tl.x, br.y - tl.y));
  const bool activated = ImGui::IsItemActivated(), active = ImGui::IsItemActive(), released = ImGui::IsItemDeactivated();
  ImGui::EndDisabled();
  const Vector2 p = ctx.FromIm(ImGui::GetIO().MousePos);
  if (activated) {
    pressed_ = true;
    dragging_ = false;
    press_ = last_ = p;
    onPointerDown.Invoke(UiPointerEvent{p, {0, 0}, press_});
  } else if (active && pressed_ && p != last_) {
    // onDrag fires even below the threshold, which only decides whether onEndDrag follows. Once
    // set, the flag stays until the lift, even if the finger returns to its start.
    if (glm::length(p - press_) > dragThreshold) dragging_ = true;
    onDrag.Invoke(UiPointerEvent{p, p - last_, press_});
    last_ = p;
  }
  if (released && pressed_) {
    // State is cleared before the handlers run, while the event still carries the press point and
    // the last movement.
    pressed_ = false;
    // The lift itself can carry the finger past the threshold.
    const bool endsDrag = dragging_ || glm::length(p - press_) > dragThreshold;
    dragging_ = false;
    const UiPointerEvent e{p, p - last_, press_};
    onPointerUp.Invoke(e);
    if (endsDrag) onEndDrag.Invoke(e);
  }
  return true;
}

ORVIK_REGISTER_COMPONENT(UiPointerArea)

}  // namespace Engine
