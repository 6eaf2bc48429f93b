#pragma once
// What the game asks of input, in one place: the frame's touches, the mouse, and whether a
// touch or point belongs to the interface. Backed by TouchInput.
#include "engine/input/TouchInput.h"

namespace Engine {

class Input {
 public:
  // The scene's touches this frame (touches owned by the interface are left out).
  static int touchCount() { return static_cast<int>(TouchInput::Get().touches().size()); }
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches() { return TouchInput::Get().touches(); }
  // Every touch, the interface's too.
  static const std::vector<Touch>& allTouches() { return TouchInput::Get().allTouches(); }

  static bool multiTouchEnabled() { return TouchInput::Get().multiTouchEnabled; }
  static void SetMultiTouchEnabled(bool on) { TouchInput::Get().multiTouchEnabled = on; }

  static Vector2 mousePosition() { return TouchInput::Get().mousePosition(); }
  static bool GetMouseButton(int button) { return TouchInput::Get().GetMouseButton(button); }
  // Escape or a phone's Back went down this frame.
  static bool GetBackDown() { return TouchInput::Get().backPressed(); }

  // The touch with this finger id began on an interface widget.
  static bool IsTouchOverInterface(int fingerId);
  // The screen point is on an interface widget now.
  static bool IsPointerOverInterface(Vector2 position) { return TouchInput::Get().IsOverInterface(position); }
};

}  // namespace Engine
