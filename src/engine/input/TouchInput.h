#pragma once
// The touch service. Platform events (SDL fingers and the mouse) and scripted touches queue up
// as they arrive; at the start of each frame (EarlyUpdate) they become that frame's touch list:
//   - a touch that appeared this frame is Began; one that moved is Moved; one that did not
//     move is Stationary; one that lifted is Ended (or Canceled) for exactly one frame and is
//     gone the frame after;
//   - a finger that goes down and up between two frames is Began in one frame and Ended in
//     the next, so no tap is lost;
//   - the list keeps the order in which fingers went down; when the first lifts, the next one
//     is first from the frame after.
// Mouse as touch (desktop): the left button is finger 0; holding the right button adds finger
// 1 at the cursor, which then follows the cursor while finger 0 stays where it was, so every
// two-finger gesture can be played with a mouse.
// Touches that begin on an interface widget (the interface's hit test says so) belong to the
// interface: they are left out of the scene's list and marked overInterface.
#include <SDL2/SDL_events.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Touch.h"

namespace Engine {

class TouchInput : public WorldSystem {
 public:
  static TouchInput& Get();

  // Joins the world's frame (idempotent). The input module calls it at start-up; tests too.
  void Install();
  // Forgets every touch, queued event and script (between tests, on scene reset).
  void Clear();

  // Frame size for converting SDL coordinates when the event's window cannot be asked.
  void SetScreenSize(int width, int height);
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // Platform events from the window's event pump.
  void HandleSdlEvent(const SDL_Event& e);
  bool mouseSimulatesTouch = true;
  // Off: a finger that goes down while another is down is never reported.
  bool multiTouchEnabled = true;

  // Scripted input (scenarios, tests): raw finger events in screen pixels, bottom-left origin.
  void ScriptTouch(int fingerId, TouchPhase phase, Vector2 position);
  // A tap: down this frame, up the next, without moving.
  void ScriptTap(Vector2 position, int fingerId = 0);
  // A drag: down at `from`, moving in a straight line to `to` over `seconds` of game time
  // (real time while the game is paused), then up the frame after arriving.
  void ScriptDrag(Vector2 from, Vector2 to, float seconds, int fingerId = 0);
  bool scriptsRunning() const { return !gestures_.empty(); }

  // The back key (Escape on a keyboard, Back on a phone) went down since the last frame: true
  // for exactly one frame. ScriptBack presses it as the key would.
  bool backPressed() const { return backPressed_; }
  void ScriptBack() { backQueued_ = true; }

  // The interface's question "is this screen point on a widget?" (set by the interface layer).
  using HitTest = std::function<bool(Vector2)>;
  void SetInterfaceHitTest(HitTest test) { hitTest_ = std::move(test); }
  bool IsOverInterface(Vector2 position) const { return hitTest_ && hitTest_(position); }

  // This frame's touches: the scene's (not owned by the interface) and all of them.
  const std::vector<Touch>& touches() const { return sceneTouches_; }
  const std::vector<Touch>& allTouches() const { return touches_; }
  const Touch* FindTouch(int fingerId) const;

  // The mouse (desktop), bottom-left origin.
  Vector2 mousePosition() const { return mouse_; }
  bool GetMouseButton(int button) const { return button >= 0 && button < 3 && buttons_[button]; }

  void EarlyUpdate() override;

 private:
  enum class Kind { Down, Move, Up, Cancel };
  struct Event {
    Kind kind;
    int finger;
    Vector2 position;
  };
  struct Gesture {
    int finger;
    Vector2 from, to;
    float seconds;
    float elapsed = 0;
    int stage = 0;  // 0: not down yet, 1: moving, 2: arrived, lifts next frame
  };
  struct Live {
    Touch touch;
    Vector2 framePosition;  // where it was at the last frame
    bool ended = false, canceled = false;
    bool endNextFrame = false, cancelNextFrame = false;
    bool isNew = true;
    bool ignored = false;  // went down while multi-touch was off and another finger was down
    double lastChange = 0;
  };

  void Queue(Kind kind, int finger, Vector2 position);
  void AdvanceGestures();
  Vector2 FromSdlWindow(uint32_t windowId, float x, float y, bool normalized) const;
  int MapSdlFinger(int64_t sdlFinger, bool create);

  std::deque<Event> queue_;
  std::vector<Live> live_;
  std::vector<Touch> touches_, sceneTouches_;
  std::vector<Gesture> gestures_;
  std::map<int64_t, int> sdlFingers_;
  HitTest hitTest_;
  int screenWidth_ = 1920, screenHeight_ = 1080;
  Vector2 mouse_{0, 0};
  bool buttons_[3] = {false, false, false};
  bool installed_ = false;
  bool backQueued_ = false, backPressed_ = false;
};

}  // namespace Engine
