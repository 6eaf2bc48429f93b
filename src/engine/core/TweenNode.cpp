/*
 * Moves a tween along its time and writes the result out. Advance takes a frame's delta, spends
 * the delay first and calls Goto, which stores the new position and then either eases a value into
 * the setter or walks a sequence's children through RenderSequence and Segment, which call Goto on
 * those children in turn. User callbacks may kill or rewind a tween in mid-render, so a render
 * compares the root's generation with the one it began with and stops when it differs. AfterRender
 * then decides whether the tween stops or is killed.
 */
#include "engine/core/TweenNode.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// A render that crosses more loops than this (a tiny looping sequence and a long frame) skips
// the middle ones instead of replaying each.
constexpr int64_t kMaxLoopsPerRender = 64;

const TweenNode* RootOf(const TweenNode* n) {
  for (;;) {
    auto p = n->parent.lock();
    if (!p) return n;
    n = p.get();  // the parent is also owned by whoever drives this render
  }
}

}  // namespace

void SafeTweenCall(const std::function<void()>& fn, const char* what) {
  // Calling an empty std::function would throw, so an unset callback is skipped.
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Errorf("Tween {} failed: {}", what, e.what());
  } catch (...) {
    Log::Errorf("Tween {} failed", what);
  }
}

TweenNode::TweenNode(Kind k) : kind(k) {}

double TweenNode::FullDuration() const {
  if (duration <= 0) return 0;
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return duration * loops;
}

bool TweenNode::Dead() const {
  for (const TweenNode* n = this;;) {
    if (n->killed) return true;
    auto p = n->parent.lock();
    if (!p) return false;
    n = p.get();
  }
}

void TweenNode::LoopPosition(double t, int64_t& loop, double& pos) const {
  if (duration <= 0) {
    loop = 0;
    pos = 0;
    return;
  }
  // The end belongs to the last loop, not to a new one: with duration 2 and 3 loops, t = 6 gives
  // loop 2 at position 2, while t = 2 gives loop 1 at position 0.
  if (loops >= 0 && t >= FullDuration()) {
    loop = loops - 1;
    pos = duration;
    return;
  }
  loop = static_cast<int64_t>(std::floor(t / duration));
  pos = std::clamp(t - static_cast<double>(loop) * duration, 0.0, duration);
}

void TweenNode::ApplyValue() {
  int64_t loop;
  double pos;
  LoopPosition(elapsed, loop, pos);
  float t = duration > 0 ? static_cast<float>(pos / duration) : 1.0f;
  // Odd yoyo loops mirror the time before easing, so the way back retraces the same curve: 0.25
  // into loop 1 is drawn as 0.75.
  if (loopType == LoopType::Yoyo && (loop & 1)) t = 1.0f - t;
  const float e = EaseValue(ease, t);
  current = start + (end - start) * e;
  if (setter) SafeTweenCall([this] { setter(current); }, "setter");
}

void TweenNode::Goto(double target, bool silent) {
  const double full = FullDuration();
  if (!(target > 0)) target = 0;  // also NaN
  if (target > full) target = full;
  // A first render goes through even if it stays at 0, so the getter is read and callbacks placed
  // at 0 fire.
  if (started && target == elapsed) return;
  const bool first = !started;
  if (first) {
    started = true;
    if (kind == Kind::Value && !startKnown) {
      if (getter) {
        try {
          start = getter();
        } catch (const std::exception& e) {
          Log::Errorf("Tween getter failed: {}", e.what());
        } catch (...) {
          Log::Error("Tween getter failed");
        }
      }
      startKnown = true;
    }
  }
  const TweenNode* root = RootOf(this);
  const uint64_t gen = root->generation;
  const double prev = elapsed;
  // Read before the flag is overwritten, because completion fires on the change from not complete
  // to complete.
  const bool wasComplete = complete;
  elapsed = target;
  complete = target >= full;
  if (kind == Kind::Value) {
    ApplyValue();
  } else if (kind == Kind::Sequence) {
    RenderSequence(prev, target, first, silent);
  }
  if (silent || Dead() || gen != root->generation) return;
  SafeTweenCall(onUpdate, "update callback");
  if (Dead() || gen != root->generation) return;
  if (complete && !wasComplete) SafeTweenCall(onComplete, "completion callback");
}

void TweenNode::RenderSequence(double prev, double target, bool first, bool silent) {
  const uint64_t gen = RootOf(this)->generation;
  auto overtaken = [&] { return Dead() || gen != RootOf(this)->generation; };
  if (duration <= 0) {
    if (first) Segment(0, 0, true, silent, gen);
    return;
  }
  int64_t lp, ln;
  double pp, pn;
  LoopPosition(prev, lp, pp);
  LoopPosition(target, ln, pn);
  const bool yoyo = loopType == LoopType::Yoyo;
  if (target >= prev) {
    if (ln - lp > kMaxLoopsPerRender) {
      // Going from loop 0 to loop 100 replays just 99 and 100.
      lp = ln - 1;
      pp = 0;
    }
    for (int64_t L = lp; L <= ln; ++L) {
      if (L != lp && !yoyo) Segment(duration, 0, false, true, gen);  // back to the loop's start
      const double from = L == lp ? pp : 0.0;
      const double to = L == ln ? pn : duration;
      const bool inc = L == lp ? first : true;
      // An odd yoyo loop runs the children's timeline in reverse: with duration 2, moving from 0
      // to 0.5 of loop 1 is the stretch from 2 to 1.5.
      if (yoyo && (L & 1)) {
        Segment(duration - from, duration - to, inc, silent, gen);
      } else {
        Segment(from, to, inc, silent, gen);
      }
      if (overtaken()) return;
    }
  } else {
    if (lp - ln > kMaxLoopsPerRender) {
      lp = ln + 1;
      pp = duration;
    }
    for (int64_t L = lp; L >= ln; --L) {
      if (L != lp && !yoyo) Segment(0, duration, false, true, gen);  // to the loop's end
      const double from = L == lp ? pp : duration;
      const double to = L == ln ? pn : 0.0;
      const bool inc = L == lp ? first : true;
      if (yoyo && (L & 1)) {
        Segment(duration - from, duration - to, inc, silent, gen);
      } else {
        Segment(from, to, inc, silent, gen);
      }
      if (overtaken()) return;
    }
  }
}

// One loop's stretch of a sequence, from local position a to b. Callbacks fire once per
// crossing: forward for positions in (a, b], backward for [b, a), plus `a` itself when the
// stretch starts a fresh pass (first render, new loop).
void TweenNode::Segment(double a, double b, bool includeFrom, bool silent, uint64_t gen) {
  auto overtaken = [&] { return Dead() || gen != RootOf(this)->generation; };
  if (a <= b) {
    for (size_t i = 0; i < children.size(); ++i) {
      const double s = children[i].at;
      TweenNode& c = *children[i].node;
      if (c.kind == Kind::Callback) {
        if (silent) continue;
        if ((a < s && s <= b) || (includeFrom && s == a)) {
          SafeTweenCall(c.callback, "sequence callback");
          if (overtaken()) return;
        }
      } else {
        if (b < s) continue;
        // Goto clamps to the child's own length, so a child that already sits at its end returns
        // early there.
        c.Goto(b - s, silent);
        if (overtaken()) return;
      }
    }
  } else {
    // Going backward visits the children last to first, so where two of them set the same thing
    // the earlier one has the final word.
    for (size_t i = children.size(); i-- > 0;) {
      const double s = children[i].at;
      TweenNode& c = *children[i].node;
      if (c.kind == Kind::Callback) {
        if (silent) continue;
        if ((b <= s && s < a) || (includeFrom && s == a)) {
          SafeTweenCall(c.callback, "sequence callback");
          if (overtaken()) return;
        }
      } else {
        if (a < s) continue;
        c.Goto(b - s, silent);
        if (overtaken()) return;
      }
    }
  }
}

void TweenNode::Advance(double dt) {
  if (killed || !playing) return;
  if (!(dt > 0)) dt = 0;
  if (!backwards && delayElapsed < delay) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    // What the delay leaves over moves the tween in the same frame: delay 0.5 with 0.4 spent and
    // dt 0.3 leaves 0.2 to play.
    dt = delayElapsed - delay;
    delayElapsed = delay;
  }
  Goto(backwards ? elapsed - dt : elapsed + dt, false);
  AfterRender();
}

void TweenNode::Rewind(bool includeDelay) {
  // Raised before the position changes, so a render that is further up the stack sees it was
  // overtaken and fires nothing more.
  ++generation;
  if (started) Goto(0, true);
  started = false;
  complete = false;
  elapsed = 0;
  if (includeDelay) delayElapsed = 0;
}

void TweenNode::AfterRender() {
  if (killed) return;
  if (!backwards && complete) {
    playing = false;
    if (autoKill) killed = true;
  } else if (backwards && started && elapsed <= 0) {
    // Playing backward ends at 0 without a kill, whatever autoKill says.
    playing = false;
  }
}

}  // namespace Engine
