#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TweenEase.h"

namespace Engine {

struct TweenNode;

// A handle to a tween: a value moving from a start to an end over a duration, a sequence
// (TweenSequence) or a delayed call. Tweens play on their own once created (from the next
// frame) and, by default, die when they finish; a killed tween's handle stays safe to use and
// does nothing. Defaults: ease OutQuad, scaled game time, no delay, one loop, auto-kill.
//
// Replayable tweens (sliding panels) turn auto-kill off and are driven with Restart,
// PlayForward, PlayBackwards, Rewind and ChangeEndValue.
//
// Typical uses:
//   Tween::Float(1, 0, fade, [mat](float v) { mat->SetFloat("_Fade", v); }).SetLink(this)
//       .OnComplete([this] { World::Destroy(gameObject()); });
//   Tween::DelayedCall(3, [this] { tooltip->SetActive(false); }).SetLink(tooltip);  // real time
//   auto seq = TweenSequence::Create();
//   seq.Append(Tween::Float(0, 1, t, turn).OnComplete(keep)).AppendInterval(0.02f).AppendCallback(end);
//   slide = Tween::ToVector(get, set, posShowAll, 0.3f).SetAutoKill(false).SetLink(panel);
//   slide.ChangeEndValue(posHideAll, true); slide.Restart();
//
// Setters return the handle for chaining; they may be called before or while the tween runs.
// A tween placed inside a sequence is driven by the sequence: its own delay becomes its start
// offset, its time settings and link are ignored, and its play controls log a warning.
class Tween {
 public:
  Tween() = default;

  // A float from `from` to `to`; `onValue` (optional) receives every new value.
  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue = {});
  // Moves whatever `getter` reads towards `end`; the start is read when the tween first plays.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween ToVector(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                        const Vector3& end, float duration);
  static Tween ToColor(std::function<Color()> getter, std::function<void(const Color&)> setter,
                       const Color& end, float duration);
  // Calls `fn` after `seconds`, of real time by default (the game's time scale and pauses do
  // not hold it back); with ignoreTimeScale false, of game time.
  static Tween DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = true);

  // Kill every tween with this id or linked to this object; returns how many. With `complete`,
  // each jumps to its end first (its completion callback runs).
  static int KillById(std::string_view id, bool complete = false);
  static int KillByTarget(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  // Top-level tweens alive (playing or paused).
  static int ActiveCount();

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops -1 repeats forever; 0 is taken as 1.
  Tween& SetLoops(int loops, LoopType type);
  Tween& SetLoops(int loops);
  // true: real time, unaffected by the time scale and pauses.
  Tween& SetUpdate(bool ignoreTimeScale);
  // This tween's own speed factor on top of the time it runs on.
  Tween& SetTimeScale(float scale);
  Tween& SetAutoKill(bool autoKill);
  Tween& SetId(std::string id);
  // Dies with `target` (a scene object or component) and is found by KillByTarget.
  Tween& SetLink(const Object* target);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);

  void Kill(bool complete = false);
  void Play();
  void Pause();
  void TogglePause();
  // Back to the start (start value applied, callbacks not fired) and play forward.
  void Restart(bool includeDelay = true);
  // Back to the start and paused.
  void Rewind(bool includeDelay = true);
  void PlayForward();
  void PlayBackwards();
  // Jump to the end (completion callback runs; auto-kill applies). Ignored for endless loops.
  void Complete();
  // Jump to a position (seconds over all loops, delay excluded).
  void Goto(float position, bool andPlay = false);

  // New end (or start) values take effect on the next render; snapStartValue makes the current
  // value (read through the getter when there is one) the new start.
  void ChangeEndValue(float end, bool snapStartValue = false);
  void ChangeEndValue(const Vector3& end, bool snapStartValue = false);
  void ChangeEndValue(const Color& end, bool snapStartValue = false);
  void ChangeStartValue(float start);
  void ChangeStartValue(const Vector3& start);
  void ChangeValues(float start, float end);
  void ChangeValues(const Vector3& start, const Vector3& end);

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsBackwards() const;
  // Position in seconds over all loops (delay excluded), and the length of one loop or all.
  float Elapsed() const;
  float Duration(bool includeLoops = true) const;
  // The current value (the first component for vectors).
  float value() const;
  Vector3 vectorValue() const;
  Color colorValue() const;

  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& other) const { return node_ == other.node_; }

 protected:
  explicit Tween(std::shared_ptr<TweenNode> node) : node_(std::move(node)) {}
  // Hands a new node to the tween manager and wraps it.
  static Tween Launch(std::shared_ptr<TweenNode> node);
  // Play controls apply to live top-level tweens only.
  TweenNode* Controllable(const char* what) const;
  void ChangeValues4(const Vector4* start, const Vector4* end, bool snapStart);

  std::shared_ptr<TweenNode> node_;
  friend class TweenSequence;
};

}  // namespace Engine
