/*
 * Answers touch queries from TouchInput's lists: by index among the scene's touches, or by finger
 * id among all reported ones, the interface's included.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

namespace Engine {

Touch Input::GetTouch(int index) {
  const auto& list = TouchInput::Get().touches();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    Log::Errorf("Input.GetTouch: index {} out of range ({} touches)", index, list.size());
    return Touch{};
  }
  return list[static_cast<size_t>(index)];
}

bool Input::IsTouchOverInterface(int fingerId) {
  // A finger that is not in this frame's list gives null, which answers false.
  const Touch* t = TouchInput::Get().FindTouch(fingerId);
  return t && t->overInterface;
}

}  // namespace Engine
