/*
 * Builds the timeline of a sequence node that TweenNode later plays. The public calls work out a
 * position and hand it to Adopt for tweens or PlaceCallback for callbacks; both end in Place,
 * which links the child to the sequence, sorts it in and stretches the duration. Open guards these
 * calls, since the layout may change only before the first render and outside another sequence.
 */
#include "engine/core/TweenSequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TweenNode.h"

namespace Engine {

namespace {

// Negative, infinite and NaN input all become 0, which keeps the child positions sortable.
double Seconds(float s) { return s > 0 && std::isfinite(s) ? s : 0.0; }

bool Contains(const TweenNode& seq, const TweenNode* n) {
  if (&seq == n) return true;
  for (auto& c : seq.children)
    if (Contains(*c.node, n)) return true;
  return false;
}

}  // namespace

TweenSequence TweenSequence::Create() {
  auto n = std::make_shared<TweenNode>(TweenNode::Kind::Sequence);
  n->ease = Ease::Linear;
  return TweenSequence(Launch(std::move(n)));
}

bool TweenSequence::Open(const char* what) const {
  // A missing or killed sequence is refused without a warning.
  if (!node_ || node_->killed) return false;
  if (node_->started || node_->nested) {
    Log::Warningf("TweenSequence.{} ignored: the sequence has already started or is nested", what);
    return false;
  }
  return true;
}

void TweenSequence::Place(double at, std::shared_ptr<TweenNode> child) {
  child->parent = node_;
  child->nested = true;
  // Advance returns at once for a child that is not playing, so its time comes from the parent's
  // Goto alone.
  child->playing = false;
  // Children are kept in timeline order; equal positions keep the order they were added in.
  auto it = std::upper_bound(node_->children.begin(), node_->children.end(), at,
                             [](double v, const TweenNode::Child& c) { return v < c.at; });
  // Measured before the pointer is moved away below. A child of 0.5 s with 3 loops placed at 1.5
  // ends at 3.0.
  const double end = at + child->FullDuration();
  node_->children.insert(it, {at, std::move(child)});
  node_->duration = std::max(node_->duration, end);
}

namespace {

bool Adoptable(const std::shared_ptr<TweenNode>& seq, const std::shared_ptr<TweenNode>& t) {
  if (!t || t->killed) {
    Log::Warning("TweenSequence: a dead or empty tween cannot be added");
    return false;
  }
  // Contains also matches the tween itself, so a sequence can't be added to itself; a cycle would
  // make the walks over children and parents endless.
  if (t->nested || t->started || Contains(*t, seq.get())) {
    Log::Warning("TweenSequence: the tween has already played, sits in a sequence or contains this one");
    return false;
  }
  // Its full duration would be infinite and the sequence's end with it.
  if (t->loops < 0) {
    Log::Warning("TweenSequence: a tween that loops forever cannot be added");
    return false;
  }
  return true;
}

}  // namespace

void TweenSequence::Adopt(const char* what, double position, const Tween& tween) {
  if (!Open(what) || !Adoptable(node_, tween.node_)) return;
  auto child = tween.node_;
  // A nested tween's delay is where it starts; the sequence keeps its timeline.
  const double at = position + child->delay;
  child->delay = 0;
  child->delayElapsed = 0;
  // Join lines up with the start after the delay: a tween with delay 0.5 appended at 2 starts at
  // 2.5, and so does the next one joined.
  node_->lastTweenAt = at;
  Place(at, child);
}

TweenSequence& TweenSequence::Append(const Tween& tween) {
  Adopt("Append", node_ ? node_->duration : 0.0, tween);
  return *this;
}

TweenSequence& TweenSequence::Join(const Tween& tween) {
  Adopt("Join", node_ ? node_->lastTweenAt : 0.0, tween);
  return *this;
}

TweenSequence& TweenSequence::Insert(float position, const Tween& tween) {
  Adopt("Insert", Seconds(position), tween);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  // An interval is only extra length; no child is made, and Join still refers to the last tween.
  if (Open("AppendInterval")) node_->duration += Seconds(seconds);
  return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
  if (!Open("PrependInterval")) return *this;
  const double d = Seconds(seconds);
  // Shifting the children by the same amount keeps them sorted, so no new sort is needed.
  for (auto& c : node_->children) c.at += d;
  node_->lastTweenAt += d;
  node_->duration += d;
  return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> fn) {
  if (!Open("AppendCallback")) return *this;
  PlaceCallback(node_->duration, std::move(fn));
  return *this;
}

TweenSequence& TweenSequence::InsertCallback(float position, std::function<void()> fn) {
  if (Open("InsertCallback")) PlaceCallback(Seconds(position), std::move(fn));
  return *this;
}

void TweenSequence::PlaceCallback(double at, std::function<void()> fn) {
  auto c = std::make_shared<TweenNode>(TweenNode::Kind::Callback);
  c->callback = std::move(fn);
  // A callback has no length, so it extends the sequence only when placed past the end. It leaves
  // lastTweenAt alone, so Join ignores it.
  Place(at, std::move(c));
}

}  // namespace Engine
