/*
 * Builds tween nodes and gives callers handles that configure, steer and query them. Each factory
 * fills a node and passes it to Launch, which registers it with the manager; from then on the
 * manager steps it and the handle shares it. Floats, vectors and colors all travel as a Vector4,
 * with wrappers converting at the getter and setter. Controls that may run user code hold a
 * TweenManager::Busy, so a node is not dropped in the middle of a call.
 */
#include "engine/core/Tween.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TweenManager.h"
#include "engine/core/TweenNode.h"

namespace Engine {

namespace {

// Durations and delays are seconds: negative or not-a-number ones mean zero.
double Seconds(float s) { return s > 0 && std::isfinite(s) ? s : 0.0; }

std::shared_ptr<TweenNode> NewValue(float duration) {
  auto n = std::make_shared<TweenNode>(TweenNode::Kind::Value);
  n->duration = Seconds(duration);
  return n;
}

}  // namespace

// The manager's list and the returned handle each own a reference. The manager skips a node during
// its birth frame, so settings chained onto the handle take effect before the first step.
Tween Tween::Launch(std::shared_ptr<TweenNode> node) {
  TweenManager::Get().Add(node);
  return Tween(std::move(node));
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  auto n = NewValue(duration);
  n->start = Vector4(from, 0, 0, 0);
  n->end = Vector4(to, 0, 0, 0);
  // There is no getter to read from, so the start is marked as known, and current is filled in so
  // that value() returns `from` before the first step.
  n->current = n->start;
  n->startKnown = true;
  if (onValue) n->setter = [fn = std::move(onValue)](const Vector4& v) { fn(v.x); };
  return Launch(std::move(n));
}

// Unlike Float, this leaves startKnown alone, so the start comes from the getter rather than from
// the caller. Empty functions are not wrapped, because a wrapper would look callable and then
// throw when used.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  auto n = NewValue(duration);
  n->end = Vector4(end, 0, 0, 0);
  if (getter) n->getter = [fn = std::move(getter)] { return Vector4(fn(), 0, 0, 0); };
  if (setter) n->setter = [fn = std::move(setter)](const Vector4& v) { fn(v.x); };
  return Launch(std::move(n));
}

Tween Tween::ToVector(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                      const Vector3& end, float duration) {
  auto n = NewValue(duration);
  n->end = Vector4(end, 0);
  if (getter) n->getter = [fn = std::move(getter)] { return Vector4(fn(), 0); };
  if (setter) n->setter = [fn = std::move(setter)](const Vector4& v) { fn(Vector3(v)); };
  return Launch(std::move(n));
}

Tween Tween::ToColor(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                     float duration) {
  auto n = NewValue(duration);
  n->end = end;
  // Color already fits the node's four-component form, so the functions are moved in without a
  // converting wrapper.
  n->getter = std::move(getter);
  n->setter = std::move(setter);
  return Launch(std::move(n));
}

// The wait is the duration of a value tween without a setter, and `fn` is its completion callback.
// Calling OnComplete on the returned handle therefore replaces `fn` instead of adding to it.
Tween Tween::DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale) {
  auto n = NewValue(seconds);
  n->ease = Ease::Linear;
  n->ignoreTimeScale = ignoreTimeScale;
  n->onComplete = std::move(fn);
  return Launch(std::move(n));
}

int Tween::KillById(std::string_view id, bool complete) { return TweenManager::Get().KillById(id, complete); }
int Tween::KillByTarget(const Object* target, bool complete) { return TweenManager::Get().KillByTarget(target, complete); }
int Tween::KillAll(bool complete) { return TweenManager::Get().KillAll(complete); }
int Tween::ActiveCount() { return TweenManager::Get().ActiveCount(); }

// ---------------------------------------------------------------- settings

Tween& Tween::SetEase(Ease ease) {
  if (node_) node_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (node_) node_->delay = Seconds(seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!node_) return *this;
  if (node_->nested && loops < 0) {
    Log::Warning("Tween inside a sequence cannot loop forever; one loop kept");
    loops = 1;
  }
  // Any negative count is stored as -1 and zero becomes one: -3 gives -1, 0 gives 1, 4 stays 4.
  node_->loops = loops < 0 ? -1 : std::max(1, loops);
  node_->loopType = type;
  return *this;
}

// Keeps the loop type already set. The Restart fallback only serves an empty handle, where the
// other overload returns without using it.
Tween& Tween::SetLoops(int loops) { return SetLoops(loops, node_ ? node_->loopType : LoopType::Restart); }

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  if (node_) node_->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  // Zero, negative and non-finite factors all become 0, which freezes the tween because the
  // manager multiplies the frame's delta by it. Use PlayBackwards to reverse.
  if (node_) node_->timeScale = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (node_) node_->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetId(std::string id) {
  if (node_) node_->id = std::move(id);
  return *this;
}

Tween& Tween::SetLink(const Object* target) {
  if (!node_) return *this;
  // The raw pointer serves for comparison in KillByTarget; the weak token tells whether the object
  // still lives without keeping it alive. Passing null clears both.
  node_->target = target;
  node_->targetLife = target ? std::weak_ptr<LifeToken>(target->lifeToken()) : std::weak_ptr<LifeToken>();
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (node_) node_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (node_) node_->onComplete = std::move(fn);
  return *this;
}

// ---------------------------------------------------------------- controls

TweenNode* Tween::Controllable(const char* what) const {
  // An empty or killed handle yields null without a warning, so callers can use stale handles
  // freely; only nested tweens are reported.
  if (!node_ || node_->killed) return nullptr;
  if (node_->nested) {
    Log::Warningf("Tween.{} ignored: the tween is inside a sequence; control the sequence", what);
    return nullptr;
  }
  return node_.get();
}

void Tween::Kill(bool complete) {
  TweenNode* n = Controllable("Kill");
  if (!n) return;
  // Complete can run callbacks that kill this tween or reassign this handle. Busy keeps the
  // manager from dropping the node meanwhile, so `n` is still valid for the last line. An endless
  // tween only logs a warning in Complete and is then killed where it stands.
  TweenManager::Busy busy;
  if (complete) Complete();
  n->killed = true;
}

void Tween::Play() {
  if (TweenNode* n = Controllable("Play")) n->playing = true;
}

void Tween::Pause() {
  if (TweenNode* n = Controllable("Pause")) n->playing = false;
}

void Tween::TogglePause() {
  if (TweenNode* n = Controllable("TogglePause")) n->playing = !n->playing;
}

void Tween::Restart(bool includeDelay) {
  TweenNode* n = Controllable("Restart");
  if (!n) return;
  TweenManager::Busy busy;
  n->Rewind(includeDelay);
  // Marks the delay as fully spent, so play starts without waiting.
  if (!includeDelay) n->delayElapsed = n->delay;
  n->backwards = false;
  n->playing = true;
}

void Tween::Rewind(bool includeDelay) {
  TweenNode* n = Controllable("Rewind");
  if (!n) return;
  TweenManager::Busy busy;
  n->Rewind(includeDelay);
  n->playing = false;
}

void Tween::PlayForward() {
  TweenNode* n = Controllable("PlayForward");
  if (!n) return;
  n->backwards = false;
  // A completed tween stays stopped here; Restart is the way to run it again.
  n->playing = !n->complete;
}

void Tween::PlayBackwards() {
  TweenNode* n = Controllable("PlayBackwards");
  if (!n) return;
  n->backwards = true;
  // Only a tween that has moved off its start has something to play back; otherwise it is left
  // stopped.
  n->playing = n->started && n->elapsed > 0;
}

void Tween::Complete() {
  TweenNode* n = Controllable("Complete");
  if (!n) return;
  TweenManager::Busy busy;
  // Endless loops have no final position to jump to, so this must come before FullDuration is
  // used.
  if (n->loops < 0) {
    Log::Warning("Tween.Complete ignored: the tween loops forever");
    return;
  }
  ++n->generation;
  n->backwards = false;
  // Counts the delay as spent, so a tween still waiting can jump straight to its end.
  n->delayElapsed = n->delay;
  n->Goto(n->FullDuration(), false);
  n->AfterRender();
}

void Tween::Goto(float position, bool andPlay) {
  TweenNode* n = Controllable("Goto");
  if (!n) return;
  TweenManager::Busy busy;
  ++n->generation;
  n->delayElapsed = n->delay;
  n->Goto(std::isfinite(position) ? position : 0.0, false);
  // Set after the jump, so `andPlay` overrides any play or pause made by a callback during it.
  // AfterRender is skipped when the tween is to stay parked.
  n->playing = andPlay;
  if (andPlay) n->AfterRender();
}

// All the ChangeValues, ChangeStartValue and ChangeEndValue overloads end here; a null pointer
// leaves that end as it is. It bypasses Controllable, so tweens inside a sequence can be changed
// too. Elapsed time is untouched: callers wanting the full duration for the new path call Restart
// afterwards.
void Tween::ChangeValues4(const Vector4* start, const Vector4* end, bool snapStart) {
  if (!node_ || node_->killed) return;
  if (node_->kind != TweenNode::Kind::Value) {
    Log::Warning("Tween.ChangeEndValue ignored: not a value tween");
    return;
  }
  TweenManager::Busy busy;
  TweenNode& n = *node_;
  if (end) n.end = *end;
  if (start) {
    n.start = *start;
    n.startKnown = true;
  } else if (snapStart) {
    // The last rendered value is the fallback when there is no getter. A tween at 3 on its way to
    // 10, given end 0 with a snap, now runs from 3 to 0.
    n.start = n.current;
    if (n.getter) SafeTweenCall([&n] { n.start = n.getter(); }, "getter");
    n.startKnown = true;
  }
}

void Tween::ChangeEndValue(float end, bool snapStartValue) {
  const Vector4 e(end, 0, 0, 0);
  ChangeValues4(nullptr, &e, snapStartValue);
}

void Tween::ChangeEndValue(const Vector3& end, bool snapStartValue) {
  const Vector4 e(end, 0);
  ChangeValues4(nullptr, &e, snapStartValue);
}

void Tween::ChangeEndValue(const Color& end, bool snapStartValue) { ChangeValues4(nullptr, &end, snapStartValue); }

void Tween::ChangeStartValue(float start) {
  const Vector4 s(start, 0, 0, 0);
  ChangeValues4(&s, nullptr, false);
}

void Tween::ChangeStartValue(const Vector3& start) {
  const Vector4 s(start, 0);
  ChangeValues4(&s, nullptr, false);
}

void Tween::ChangeValues(float start, float end) {
  const Vector4 s(start, 0, 0, 0), e(end, 0, 0, 0);
  ChangeValues4(&s, &e, false);
}

void Tween::ChangeValues(const Vector3& start, const Vector3& end) {
  const Vector4 s(start, 0), e(end, 0);
  ChangeValues4(&s, &e, false);
}

// ---------------------------------------------------------------- queries

bool Tween::IsActive() const { return node_ && !node_->Dead(); }
// A nested tween reports false even while its sequence moves it, since the sequence owns the play
// state.
bool Tween::IsPlaying() const { return IsActive() && !node_->nested && node_->playing; }
bool Tween::IsComplete() const { return node_ && node_->complete; }
bool Tween::IsBackwards() const { return node_ && node_->backwards; }
float Tween::Elapsed() const { return node_ ? static_cast<float>(node_->elapsed) : 0.0f; }

float Tween::Duration(bool includeLoops) const {
  if (!node_) return 0.0f;
  return static_cast<float>(includeLoops ? node_->FullDuration() : node_->duration);
}

// These values stay readable after a kill, because the handle keeps the node alive and releasing
// it clears only callbacks and children.
float Tween::value() const { return node_ ? node_->current.x : 0.0f; }
Vector3 Tween::vectorValue() const { return node_ ? Vector3(node_->current) : Vector3(0.0f); }
Color Tween::colorValue() const { return node_ ? node_->current : Color(0.0f); }

}  // namespace Engine
