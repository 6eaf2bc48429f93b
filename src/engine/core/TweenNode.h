#pragma once
// The state behind every tween handle: a value tween, a sequence or a sequence's callback.
// Internal to the tween module (Tween, TweenSequence, TweenManager); game code uses the handles.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TweenEase.h"

namespace Engine {

struct TweenNode : std::enable_shared_from_this<TweenNode> {
  enum class Kind { Value, Sequence, Callback };

  explicit TweenNode(Kind k);

  Kind kind;

  // Settings.
  double duration = 0;  // one loop; a sequence's grows as children are added
  double delay = 0;
  int loops = 1;        // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float timeScale = 1.0f;
  bool ignoreTimeScale = false;
  bool autoKill = true;
  std::string id;
  const Object* target = nullptr;
  std::weak_ptr<LifeToken> targetLife;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> callback;  // Kind::Callback

  // Value tweens: components are lerped together (a float uses x only).
  Vector4 start{0.0f}, end{0.0f}, current{0.0f};
  std::function<Vector4()> getter;                 // reads the start lazily, on first render
  std::function<void(const Vector4&)> setter;
  bool startKnown = false;

  // Sequences: children sorted by start time, stable for equal times.
  struct Child {
    double at;
    std::shared_ptr<TweenNode> node;
  };
  std::vector<Child> children;
  double lastTweenAt = 0;  // where Join places the next tween

  // Play state.
  std::weak_ptr<TweenNode> parent;  // the sequence that drives this one
  bool nested = false;
  bool killed = false;
  bool playing = true;
  bool backwards = false;
  bool started = false;   // rendered since creation or the last rewind
  bool complete = false;  // sitting at the end
  double delayElapsed = 0;
  double elapsed = 0;     // position over all loops, delay excluded
  int64_t bornFrame = 0;
  uint64_t generation = 0;  // bumped by every control call, so a render can tell it was overtaken

  double FullDuration() const;
  bool Dead() const;  // killed, or inside a killed sequence

  // Top level: moves by one frame's delta in the play direction (delay first).
  void Advance(double dt);
  // Renders the position `target` (clamped to the full duration), firing update, completion and
  // sequence callbacks unless `silent`.
  void Goto(double target, bool silent);
  // Back to the start, callbacks not fired; the next render counts as the first again.
  void Rewind(bool includeDelay);
  // Completion bookkeeping after a render at top level: stop at the ends, kill when finished.
  void AfterRender();

 private:
  void ApplyValue();
  void RenderSequence(double prev, double target, bool first, bool silent);
  void Segment(double a, double b, bool includeFrom, bool silent, uint64_t gen);
  void LoopPosition(double t, int64_t& loop, double& pos) const;
};

// Runs a user callback; a throwing callback is logged and the tween goes on.
void SafeTweenCall(const std::function<void()>& fn, const char* what);

}  // namespace Engine
