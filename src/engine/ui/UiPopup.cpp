#include "engine/ui/UiPopup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UiDrawContext.h"

namespace Engine {

Tween UiPopup::FadeTo(float target, float seconds) {
  return Tween::To([this] { return alpha; }, [this](float v) { alpha = v; }, std::clamp(target, 0.0f, 1.0f), seconds)
      .SetUpdate(true)
      .SetLink(this);
}

void UiPopup::Enter(UiDrawContext& ctx) {
  ctx.alpha *= std::clamp(alpha, 0.0f, 1.0f);
  ctx.interactable = ctx.interactable && interactable;
  // An invisible popup cannot be touched, as nobody could see what they touch.
  ctx.blocksRaycasts = ctx.blocksRaycasts && blocksRaycasts && ctx.alpha > 0.0f;
}

ORVIK_REGISTER_COMPONENT(UiPopup)

}  // namespace Engine
