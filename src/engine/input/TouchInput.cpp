/*
 * Turns finger, mouse and scripted input into one touch list per frame. HandleSdlEvent and
 * ScriptTouch put events in queue_ as they arrive, while taps and drags wait in gestures_.
 * EarlyUpdate adds each gesture's next step to the queue, drains it into live_, which carries a
 * finger's state from frame to frame, and rebuilds touches_ and sceneTouches_ from that. Readers
 * therefore see the same lists until the next EarlyUpdate or Clear.
 */
#include "engine/input/TouchInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"

namespace Engine {

TouchInput& TouchInput::Get() {
  static TouchInput input;
  return input;
}

void TouchInput::Install() {
  if (installed_) return;
  order = -100;  // before every other early service: the frame's touches come first
  World::Get().AddSystem(this);
  installed_ = true;
}

// Settings, the hit test, the mouse position and the installation survive. With the finger map and
// buttons forgotten, a finger or button still held produces no touch events until it goes down
// again.
void TouchInput::Clear() {
  queue_.clear();
  live_.clear();
  touches_.clear();
  sceneTouches_.clear();
  gestures_.clear();
  sdlFingers_.clear();
  buttons_[0] = buttons_[1] = buttons_[2] = false;
  backQueued_ = backPressed_ = false;
}

void TouchInput::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// The pointer refers into touches_, which EarlyUpdate and Clear empty, so it must not be kept
// across frames. Ignored fingers are not found.
const Touch* TouchInput::FindTouch(int fingerId) const {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void TouchInput::Queue(Kind kind, int finger, Vector2 position) { queue_.push_back({kind, finger, position}); }

void TouchInput::ScriptTouch(int fingerId, TouchPhase phase, Vector2 position) {
  switch (phase) {
    case TouchPhase::Began: Queue(Kind::Down, fingerId, position); break;
    case TouchPhase::Moved:
    // Both become a move: the reported phase is worked out later from whether the position
    // changed.
    case TouchPhase::Stationary: Queue(Kind::Move, fingerId, position); break;
    case TouchPhase::Ended: Queue(Kind::Up, fingerId, position); break;
    case TouchPhase::Canceled: Queue(Kind::Cancel, fingerId, position); break;
  }
}

void TouchInput::ScriptTap(Vector2 position, int fingerId) { gestures_.push_back({fingerId, position, position, 0.0f}); }

void TouchInput::ScriptDrag(Vector2 from, Vector2 to, float seconds, int fingerId) {
  gestures_.push_back({fingerId, from, to, std::max(0.0f, seconds)});
}

// Queues one step per gesture per frame. A drag of 1 s with 0.25 s frames goes down in frame 1,
// moves to 1/4, 1/2, 3/4 and the end in frames 2 to 5, and lifts in frame 6. With zero seconds, as
// for a tap, the move stage is skipped.
void TouchInput::AdvanceGestures() {
  const float dt = Time::timeScale > 0 ? Time::deltaTime() : Time::unscaledDeltaTime();
  for (auto it = gestures_.begin(); it != gestures_.end();) {
    Gesture& g = *it;
    if (g.stage == 0) {
      Queue(Kind::Down, g.finger, g.from);
      g.stage = g.seconds > 0 ? 1 : 2;
    } else if (g.stage == 1) {
      g.elapsed += dt;
      const float t = std::min(1.0f, g.elapsed / g.seconds);
      Queue(Kind::Move, g.finger, g.from + (g.to - g.from) * t);
      if (t >= 1.0f) g.stage = 2;
    } else {
      Queue(Kind::Up, g.finger, g.to);
      it = gestures_.erase(it);
      continue;
    }
    ++it;
  }
}

void TouchInput::EarlyUpdate() {
  backPressed_ = std::exchange(backQueued_, false);
  // Must run before the queue is drained, so that a gesture's step takes effect in this same
  // frame.
  AdvanceGestures();
  const double now = Time::unscaledTime();

  // Last frame's Ended and Canceled touches are gone now.
  live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Live& l) { return l.ended || l.canceled; }),
              live_.end());
  // Keeps the starting position to measure this frame's movement against, and turns a lift held
  // back last frame into a real one. This comes after the removal above, so that such a touch is
  // still reported once.
  for (auto& l : live_) {
    l.framePosition = l.touch.position;
    l.isNew = false;
    if (l.endNextFrame) l.ended = true;
    if (l.cancelNextFrame) l.canceled = true;
    l.endNextFrame = l.cancelNextFrame = false;
  }

  auto find = [this](int finger) -> Live* {
    for (auto& l : live_)
      if (l.touch.fingerId == finger) return &l;
    return nullptr;
  };
  // Down, Up, Down of one finger within a single frame gives Began, then Ended, then Began in
  // three successive frames: the second Down is put back twice, until the old touch has left
  // live_.
  std::deque<Event> later;  // events that must wait for the next frame
  while (!queue_.empty()) {
    Event e = queue_.front();
    queue_.pop_front();
    Live* l = find(e.finger);
    if (l && (l->ended || l->canceled || l->endNextFrame || l->cancelNextFrame)) {
      // The finger is lifting this frame; whatever it does next happens from the next frame.
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case Kind::Down:
        if (l) {
          l->touch.position = e.position;  // a repeated down is a move
          break;
        }
        {
          Live n;
          n.touch.fingerId = e.finger;
          n.touch.position = e.position;
          // Decided once, at the point of the Down; sliding on or off a widget later does not
          // change the owner.
          n.touch.overInterface = IsOverInterface(e.position);
          n.framePosition = e.position;
          n.lastChange = now;
          // An ignored finger still enters live_, so its moves and lift are matched to it, and it
          // stays ignored even after the other finger has lifted.
          n.ignored = !multiTouchEnabled && std::any_of(live_.begin(), live_.end(), [](const Live& o) {
            return !o.ignored && !o.ended && !o.canceled;
          });
          live_.push_back(n);
        }
        break;
      case Kind::Move:
        // Several moves in one frame collapse into the last position; a move of an unknown finger
        // is dropped.
        if (l) l->touch.position = e.position;
        break;
      case Kind::Up:
      case Kind::Cancel:
        if (!l) break;
        l->touch.position = e.position;
        if (l->isNew) {
          (e.kind == Kind::Up ? l->endNextFrame : l->cancelNextFrame) = true;  // let Began be seen
        } else {
          (e.kind == Kind::Up ? l->ended : l->canceled) = true;
        }
        break;
    }
  }
  // Held-back events go to the front of the next frame's queue, ahead of anything that arrives
  // later, which keeps each finger's order.
  queue_ = std::move(later);

  touches_.clear();
  sceneTouches_.clear();
  for (auto& l : live_) {
    Touch& t = l.touch;
    if (l.isNew) t.phase = TouchPhase::Began;
    else if (l.ended) t.phase = TouchPhase::Ended;
    else if (l.canceled) t.phase = TouchPhase::Canceled;
    else t.phase = t.position != l.framePosition ? TouchPhase::Moved : TouchPhase::Stationary;
    t.deltaPosition = l.isNew ? Vector2(0, 0) : t.position - l.framePosition;
    // Read before lastChange is renewed below, so it covers the time up to this change. It keeps
    // growing while the finger rests and is zero for a new touch.
    t.deltaTime = static_cast<float>(now - l.lastChange);
    if (t.phase != TouchPhase::Stationary) l.lastChange = now;
    if (l.ignored) continue;
    touches_.push_back(t);
    if (!t.overInterface) sceneTouches_.push_back(t);
  }
}

// ------------------------------------------------------------------ SDL

Vector2 TouchInput::FromSdlWindow(uint32_t windowId, float x, float y, bool normalized) const {
  // Without a window, both sizes are the configured screen size, which makes the scale below 1.
  int w = screenWidth_, h = screenHeight_, dw = screenWidth_, dh = screenHeight_;
  if (SDL_Window* win = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    SDL_GetWindowSize(win, &w, &h);
    SDL_GL_GetDrawableSize(win, &dw, &dh);
    if (dw <= 0 || dh <= 0) {
      dw = w;
      dh = h;
    }
  }
  if (normalized) return {x * dw, (1.0f - y) * dh};
  // Mouse coordinates are window points from the top-left; the pixel centre, flipped.
  const float sx = w > 0 ? static_cast<float>(dw) / w : 1.0f, sy = h > 0 ? static_cast<float>(dh) / h : 1.0f;
  // With an 800x600 window drawn at 1600x1200, the scale is 2 and the top-left point (0, 0)
  // becomes (1, 1199).
  return {(x + 0.5f) * sx, dh - (y + 0.5f) * sy};
}

// Returns -1 for an unknown finger unless create is set, so stray motions and lifts are dropped by
// the caller.
int TouchInput::MapSdlFinger(int64_t sdlFinger, bool create) {
  if (auto it = sdlFingers_.find(sdlFinger); it != sdlFingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest id no finger is using, as phones number their fingers.
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& [k, v] : sdlFingers_) used |= v == id;
    // A lifted finger leaves the map before its Up is processed, and mouse or scripted fingers
    // never enter it, so ids in live_ count as used too.
    for (auto& l : live_) used |= l.touch.fingerId == id && !l.ended && !l.canceled;
    if (!used) {
      sdlFingers_[sdlFinger] = id;
      return id;
    }
  }
}

void TouchInput::HandleSdlEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // A held key repeats; one press is one step back.
      if (!e.key.repeat &&
          (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
        backQueued_ = true;
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse is handled as itself
      const Vector2 p = FromSdlWindow(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
      const int id = MapSdlFinger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return;
      if (e.type == SDL_FINGERDOWN) Queue(Kind::Down, id, p);
      else if (e.type == SDL_FINGERMOTION) Queue(Kind::Move, id, p);
      else {
        Queue(Kind::Up, id, p);
        // Done after the Up is queued; SDL may use the same id again for a later finger.
        sdlFingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
      mouse_ = FromSdlWindow(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false);
      if (!mouseSimulatesTouch) break;
      if (buttons_[2]) Queue(Kind::Move, 1, mouse_);
      else if (buttons_[0]) Queue(Kind::Move, 0, mouse_);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      mouse_ = FromSdlWindow(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y), false);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const int index = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 2
                        : e.button.button == SDL_BUTTON_MIDDLE ? 1 : -1;
      // Passes on only real changes of state, so a release whose press was forgotten by Clear
      // queues no Up.
      if (index < 0 || buttons_[index] == down) break;
      buttons_[index] = down;
      if (!mouseSimulatesTouch || index == 1) break;
      const int finger = index == 0 ? 0 : 1;
      Queue(down ? Kind::Down : Kind::Up, finger, mouse_);
      break;
    }
    default: break;
  }
}

}  // namespace Engine
