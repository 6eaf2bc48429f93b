/*
 * Computes a control's rectangle from its anchors, pivot and offsets, and tells whether it was
 * drawn recently.
 */
#include "engine/ui/UiElement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

const std::string& UiElement::controlName() const { return gameObject()->name(); }

UiRect UiElement::Place(const UiRect& parent, float scale) const {
  const Vector2 psize = parent.size();
  const Vector2 areaMin = parent.min + psize * anchorMin;
  const Vector2 areaMax = parent.min + psize * anchorMax;
  // Anchors 0 and 1 with sizeDelta -40 at scale 0.5 in a 1000-wide parent give 980; a centred
  // pivot puts it from 10 to 990.
  const Vector2 size = (areaMax - areaMin) + sizeDelta * scale;
  const Vector2 pivotPoint = areaMin + (areaMax - areaMin) * pivot + anchoredPosition * scale;
  UiRect r;
  r.min = pivotPoint - size * pivot;
  r.max = r.min + size;
  return r;
}

bool UiElement::drawnLastFrame() const { return lastFrame_ >= 0 && lastFrame_ >= UiSystem::Get().frame() - 1; }

}  // namespace Engine
