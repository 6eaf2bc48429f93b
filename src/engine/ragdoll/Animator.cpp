#include "engine/ragdoll/Animator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ragdoll/AnimationClip.h"
#include "engine/ragdoll/AnimationEventReceiver.h"

namespace Engine {

namespace {
const std::string kNoState;
}

bool Animator::EnsureLoaded() {
  if (data_) return true;
  if (loadTried_) return false;
  loadTried_ = true;
  data_ = AnimatorController::Load(controller);
  if (!data_) return false;
  params_.assign(data_->parameters.size(), 0);
  Enter(data_->defaultState, 0);
  return true;
}

void Animator::Start() { EnsureLoaded(); }

void Animator::FixedUpdate() {
  if (!driven_) Advance(Time::deltaTime());
}

void Animator::SetBool(const std::string& parameter, bool value) {
  if (!EnsureLoaded()) return;
  const int p = data_->FindParameter(parameter);
  if (p < 0) {
    Log::Warningf("Animator on '{}': no parameter '{}'", gameObject()->name(), parameter);
    return;
  }
  params_[static_cast<size_t>(p)] = value;
}

bool Animator::GetBool(const std::string& parameter) const {
  if (!data_) return false;
  const int p = data_->FindParameter(parameter);
  return p >= 0 && params_[static_cast<size_t>(p)];
}

bool Animator::HasParameter(const std::string& parameter) const {
  return data_ && data_->FindParameter(parameter) >= 0;
}

bool Animator::LayerOk(int layer, const char* what) {
  if (layer == 0) return true;
  if (!warnedLayer_) Log::Warningf("Animator on '{}': {} on layer {}: only layer 0 exists", gameObject()->name(), what, layer);
  warnedLayer_ = true;
  return false;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  if (!EnsureLoaded() || !LayerOk(layer, "Play")) return;
  const int s = data_->FindState(state);
  if (s < 0) {
    Log::Warningf("Animator on '{}': no state '{}'", gameObject()->name(), state);
    return;
  }
  fadeDuration_ = 0;
  Enter(s, normalizedTime);
  // The pose changes at once, not at the next step.
  Advance(0);
}

void Animator::CrossFade(const std::string& state, float duration, int layer) {
  if (!EnsureLoaded() || !LayerOk(layer, "CrossFade")) return;
  const int s = data_->FindState(state);
  if (s < 0) {
    Log::Warningf("Animator on '{}': no state '{}'", gameObject()->name(), state);
    return;
  }
  fadeFrom_ = pose_;
  fadeTime_ = 0;
  fadeDuration_ = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  Enter(s, 0);
}

void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  const auto& clip = data_->states[static_cast<size_t>(state)].clip;
  const float n = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  time_ = clip ? n * clip->length : 0.0f;
}

const std::string& Animator::currentState() const {
  return data_ && state_ >= 0 ? data_->states[static_cast<size_t>(state_)].name : kNoState;
}

float Animator::normalizedTime() const {
  if (!data_ || state_ < 0) return 0;
  const auto& clip = data_->states[static_cast<size_t>(state_)].clip;
  return clip && clip->length > 0 ? time_ / clip->length : 0.0f;
}

void Animator::FireEvents(const AnimatorController::State& s, float from, float to) {
  if (!s.clip || s.clip->events.empty() || to <= from) return;
  const float len = s.clip->length;
  std::vector<const std::string*> fired;
  for (const auto& e : s.clip->events) {
    bool hit = false;
    if (s.clip->loop && len > 0) {
      // Every pass over the event's time within (from, to].
      const float first = std::floor((from - e.time) / len) + 1;
      hit = e.time + first * len <= to;
    } else {
      hit = e.time > from && e.time <= to;
    }
    if (hit) fired.push_back(&e.function);
  }
  if (fired.empty()) return;
  // Receivers may change the animator; copy the names first.
  std::vector<std::string> names;
  for (const auto* n : fired) names.push_back(*n);
  std::vector<AnimationEventReceiver*> receivers;
  for (const auto& c : gameObject()->components())
    if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.push_back(r);
  for (const auto& n : names)
    for (auto* r : receivers) r->OnAnimationEvent(n);
}

void Animator::Advance(float dt) {
  if (!EnsureLoaded() || state_ < 0) return;
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  // Transitions: "any" first (they may cut into a running fade), then those leaving the
  // current state once its fade is over.
  if (dt > 0) {
    for (int pass = 0; pass < (inTransition() ? 1 : 2); ++pass) {
      bool taken = false;
      for (const auto& t : data_->transitions) {
        if (pass == 0 ? t.from != -1 : t.from != state_) continue;
        if (t.to == state_ && t.from == -1) continue;
        bool ok = true;
        for (const auto& c : t.conditions) ok = ok && (params_[static_cast<size_t>(c.parameter)] != 0) == c.value;
        if (ok && t.exitTime >= 0) ok = normalizedTime() >= t.exitTime;
        if (!ok) continue;
        fadeFrom_ = pose_;
        fadeTime_ = 0;
        fadeDuration_ = t.duration;
        Enter(t.to, 0);
        taken = true;
        break;
      }
      if (taken) break;
    }
  }
  const auto& s = data_->states[static_cast<size_t>(state_)];
  const float step = dt * s.speed * speed;
  const float before = time_;
  time_ += step;
  FireEvents(s, before, time_);
  if (state_ < 0 || &data_->states[static_cast<size_t>(state_)] != &s) return;  // a receiver switched states
  HumanPose now;
  if (s.clip) s.clip->Sample(time_, now);
  if (fadeDuration_ > 0 && fadeTime_ < fadeDuration_) {
    fadeTime_ += dt;
    const float w = std::min(1.0f, fadeTime_ / fadeDuration_);
    // Smooth in and out, so a fade does not jerk the muscles.
    pose_ = HumanPose::Blend(fadeFrom_, now, w * w * (3 - 2 * w));
  } else {
    pose_ = now;
  }
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::Animator)
