/*
 * Runs a state machine with one or more layers over animation clips and merges the result into a
 * single pose. The methods that change playback first go through EnsureLoaded, since parameters
 * and layers are sized from the controller data by Reset. Advance then steps each layer through
 * AdvanceLayer, which takes transitions, moves time, fires events, samples the clip and blends any
 * fade. The layers are laid over layer 0 by weight and mask, and ApplyParts finally moves the
 * child objects the pose names.
 */
#include "engine/ragdoll/Animator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ragdoll/AnimationClip.h"
#include "engine/ragdoll/AnimationEventReceiver.h"

namespace Engine {

namespace {
// currentState returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoState;
}

// Null drops the current data and clears loadTried_, so the next EnsureLoaded loads by the
// `controller` name again. With data, the final Advance(0) makes the default state's pose
// available at once.
void Animator::SetController(std::shared_ptr<const AnimatorController> data) {
  data_ = nullptr;
  loadTried_ = false;
  if (!data) return;
  data_ = std::move(data);
  Reset();
  Advance(0);
}

// Tries to load once; after a failure it returns false without another attempt until SetController
// clears the flag.
bool Animator::EnsureLoaded() {
  if (data_) return true;
  if (loadTried_) return false;
  loadTried_ = true;
  data_ = AnimatorController::Load(controller);
  if (!data_) return false;
  Reset();
  return true;
}

// Needs data_ to be set. Parameters return to false, and layers are rebuilt from scratch, which
// drops running fades and weights set at run time.
void Animator::Reset() {
  loadTried_ = true;
  params_.assign(data_->parameters.size(), 0);
  layers_.assign(static_cast<size_t>(data_->layerCount()), Playing{});
  Enter(0, data_->defaultState, 0);
  for (int l = 1; l < data_->layerCount(); ++l) {
    // Layer 0 lives in the controller itself, so data_->layers holds layer 1 at index 0. States
    // and Transitions make the same shift.
    const auto& layer = data_->layers[static_cast<size_t>(l - 1)];
    layers_[static_cast<size_t>(l)].weight = layer.weight;
    if (layer.defaultState >= 0) Enter(l, layer.defaultState, 0);
  }
}

const std::vector<AnimatorController::State>& Animator::States(int layer) const {
  return layer == 0 ? data_->states : data_->layers[static_cast<size_t>(layer - 1)].states;
}

const std::vector<AnimatorController::Transition>& Animator::Transitions(int layer) const {
  return layer == 0 ? data_->transitions : data_->layers[static_cast<size_t>(layer - 1)].transitions;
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
  // Being const, this cannot trigger the load, so before loading it answers false.
  if (!data_) return false;
  const int p = data_->FindParameter(parameter);
  return p >= 0 && params_[static_cast<size_t>(p)];
}

bool Animator::HasParameter(const std::string& parameter) const {
  return data_ && data_->FindParameter(parameter) >= 0;
}

bool Animator::LayerOk(int layer, const char* what) {
  if (layer >= 0 && layer < layerCount()) return true;
  // One flag serves all layers and callers, so a bad index used every step is logged once per
  // animator.
  if (!warnedLayer_)
    Log::Warningf("Animator on '{}': {} on layer {}: the controller has layers 0 to {}", gameObject()->name(), what, layer,
                  layerCount() - 1);
  warnedLayer_ = true;
  return false;
}

int Animator::FindState(int layer, const std::string& state) {
  const auto& states = States(layer);
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return static_cast<int>(i);
  if (layer == 0)
    Log::Warningf("Animator on '{}': no state '{}'", gameObject()->name(), state);
  else
    Log::Warningf("Animator on '{}': no state '{}' on layer {}", gameObject()->name(), state, layer);
  return -1;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  if (!EnsureLoaded() || !LayerOk(layer, "Play")) return;
  const int s = FindState(layer, state);
  if (s < 0) return;
  // Cancels a running fade; otherwise the Advance(0) below would still blend in the old pose.
  layers_[static_cast<size_t>(layer)].fadeDuration = 0;
  Enter(layer, s, normalizedTime);
  // The pose changes at once, not at the next step.
  Advance(0);
}

void Animator::CrossFade(const std::string& state, float duration, int layer) {
  if (!EnsureLoaded() || !LayerOk(layer, "CrossFade")) return;
  const int s = FindState(layer, state);
  if (s < 0) return;
  // Negative, infinite and NaN durations become 0, which means no fade: the next advance shows the
  // new state in full.
  StartFade(layer, std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f);
  Enter(layer, s, 0);
}

// Fades start from the pose last shown, not from the old state's clip. A fade that cuts into
// another therefore continues from the half-blended pose without a jump.
void Animator::StartFade(int layer, float duration) {
  Playing& l = layers_[static_cast<size_t>(layer)];
  l.fadeFrom = l.pose;
  l.fadeFromCover = l.cover;
  l.fadeTime = 0;
  l.fadeDuration = duration;
}

void Animator::Enter(int layer, int state, float normalizedTime) {
  Playing& l = layers_[static_cast<size_t>(layer)];
  l.state = state;
  // Counts entries rather than comparing states, so AdvanceLayer also notices when an event
  // receiver restarts the same state.
  ++l.entered;
  const auto& clip = States(layer)[static_cast<size_t>(state)].clip;
  const float n = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  l.time = clip ? n * clip->length : 0.0f;
}

const std::string& Animator::currentState(int layer) const {
  if (!data_ || layer < 0 || layer >= layerCount()) return kNoState;
  const Playing& l = layers_[static_cast<size_t>(layer)];
  return l.state >= 0 ? States(layer)[static_cast<size_t>(l.state)].name : kNoState;
}

float Animator::stateTime(int layer) const {
  return data_ && layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].time : 0.0f;
}

float Animator::normalizedTime(int layer) const {
  if (!data_ || layer < 0 || layer >= layerCount()) return 0;
  const Playing& l = layers_[static_cast<size_t>(layer)];
  if (l.state < 0) return 0;
  const auto& clip = States(layer)[static_cast<size_t>(l.state)].clip;
  // The stored time is not wrapped for loops, so this can pass 1: 5 seconds into a 2 second loop
  // gives 2.5.
  return clip && clip->length > 0 ? l.time / clip->length : 0.0f;
}

bool Animator::inTransition(int layer) const {
  if (!data_ || layer < 0 || layer >= layerCount()) return false;
  const Playing& l = layers_[static_cast<size_t>(layer)];
  return l.fadeDuration > 0 && l.fadeTime < l.fadeDuration;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Layer 0 is the base the others are laid on, so its weight stays 1 and requests to change it
  // are ignored.
  if (!EnsureLoaded() || !LayerOk(layer, "SetLayerWeight") || layer == 0) return;
  if (!std::isfinite(weight)) return;
  layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::layerWeight(int layer) const {
  if (layer == 0) return 1.0f;
  return data_ && layer > 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::FireEvents(const AnimatorController::State& s, float from, float to) {
  // A step of zero length or one running backwards fires nothing, so refreshing the pose with
  // Advance(0) does not repeat events.
  if (!s.clip || s.clip->events.empty() || to <= from) return;
  const float len = s.clip->length;
  std::vector<const std::string*> fired;
  for (const auto& e : s.clip->events) {
    bool hit = false;
    // For a loop, `first` is the earliest pass that puts the event after `from`. With length 2, an
    // event at 0.5 and a step from 2.4 to 2.6, floor(1.9 / 2) + 1 = 1, so the event falls at 2.5
    // and is hit.
    if (s.clip->loop && len > 0) {
      // Every pass over the event's time within (from, to].
      const float first = std::floor((from - e.time) / len) + 1;
      hit = e.time + first * len <= to;
    } else {
      // The start is excluded and the end included, so an event exactly on the border of two steps
      // is not fired by both.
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

void Animator::AdvanceLayer(int layer, float dt) {
  Playing& l = layers_[static_cast<size_t>(layer)];
  const auto& states = States(layer);
  // Transitions: "any" first (they may cut into a running fade), then those leaving the
  // current state once its fade is over. A layer showing nothing yet waits for a Play.
  if (dt > 0 && l.state >= 0) {
    // Pass 0 looks at "any" transitions, marked by from == -1, and pass 1 at those of the current
    // state. During a fade only pass 0 runs.
    for (int pass = 0; pass < (inTransition(layer) ? 1 : 2); ++pass) {
      bool taken = false;
      for (const auto& t : Transitions(layer)) {
        if (pass == 0 ? t.from != -1 : t.from != l.state) continue;
        // Without this, an "any" transition whose conditions stay true would restart its own
        // target every step.
        if (t.to == l.state && t.from == -1) continue;
        bool ok = true;
        // All conditions must hold; a transition with none passes this test at once.
        for (const auto& c : t.conditions) ok = ok && (params_[static_cast<size_t>(c.parameter)] != 0) == c.value;
        // A negative exitTime means no waiting. An exitTime of 0.9 on a 2 second clip holds the
        // transition back until 1.8 seconds.
        if (ok && t.exitTime >= 0) ok = normalizedTime(layer) >= t.exitTime;
        if (!ok) continue;
        StartFade(layer, t.duration);
        Enter(layer, t.to, 0);
        taken = true;
        // The first match in list order wins, and a layer takes at most one transition per step.
        break;
      }
      if (taken) break;
    }
  }
  HumanPose now;
  float cover = 0;
  if (l.state >= 0) {
    const auto& s = states[static_cast<size_t>(l.state)];
    const int entered = l.entered;
    const float before = l.time;
    l.time += dt * s.speed * speed;
    FireEvents(s, before, l.time);
    if (l.entered != entered) return;  // a receiver switched states; that switch set the pose
    if (s.clip) s.clip->Sample(l.time, now);
    // Cover says how much the layer shows at all. Layer 0 always counts in full, while a higher
    // layer in a state without a clip lets the layers below show through.
    cover = layer == 0 || s.hasClip ? 1.0f : 0.0f;
  }
  if (l.fadeDuration > 0 && l.fadeTime < l.fadeDuration) {
    l.fadeTime += dt;
    // A quarter of the way through a fade, w = 0.25 is eased to 0.0625 * 2.5, about 0.16.
    float w = std::min(1.0f, l.fadeTime / l.fadeDuration);
    // Smooth in and out, so a fade does not jerk the muscles.
    w = w * w * (3 - 2 * w);
    // A side that shows nothing has no pose to blend: the layer fades in or out on the other.
    if (l.fadeFromCover <= 0) l.pose = now;
    else if (cover <= 0) l.pose = l.fadeFrom;
    else l.pose = HumanPose::Blend(l.fadeFrom, now, w);
    l.cover = l.fadeFromCover + (cover - l.fadeFromCover) * w;
  } else {
    l.pose = now;
    l.cover = cover;
  }
}

void Animator::Advance(float dt) {
  if (!EnsureLoaded() || layers_.empty() || layers_[0].state < 0) return;
  // The negated test also catches NaN, which fails every comparison. Such steps become 0 and only
  // refresh the pose.
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  for (int layer = 0; layer < layerCount(); ++layer) AdvanceLayer(layer, dt);
  pose_ = layers_[0].pose;
  for (int layer = 1; layer < layerCount(); ++layer) {
    const Playing& l = layers_[static_cast<size_t>(layer)];
    // Weight is set from outside and cover comes from the layer's state and fade; a layer at
    // weight 0.5 halfway into a fade from nothing counts for 0.25.
    const float w = l.weight * l.cover;
    if (w <= 0) continue;
    const auto& mask = data_->layers[static_cast<size_t>(layer - 1)].mask;
    for (size_t b = 0; b < mask.size(); ++b)
      if (mask[b]) pose_.rotations[b] = w >= 1 ? l.pose.rotations[b] : Slerp(pose_.rotations[b], l.pose.rotations[b], w);
    if (mask[static_cast<size_t>(HumanBone::Pelvis)])
      pose_.pelvisOffset += (l.pose.pelvisOffset - pose_.pelvisOffset) * w;
  }
  // The merge above touches only rotations and the pelvis offset, so the parts come from layer 0
  // alone.
  if (!pose_.parts.empty()) ApplyParts();
}

// Each path is bound on first use and its local transform at that moment is kept as the rest.
// Later poses are applied to that rest, so offsets do not add up from step to step.
void Animator::ApplyParts() {
  for (const HumanPose::Part& part : pose_.parts) {
    BoundPart* b = nullptr;
    for (BoundPart& e : bound_)
      if (e.path == part.path) b = &e;
    if (!b) {
      BoundPart e;
      e.path = part.path;
      if (GameObject* child = gameObject()->Find(part.path)) {
        e.object = child;
        e.restPosition = child->transform().localPosition();
        e.restRotation = child->transform().localRotation();
      } else {
        Log::Warningf("Animator on '{}': no child '{}' to move", gameObject()->name(), part.path);
      }
      // Stored even when no child was found, so the warning appears once per path and the search
      // is not repeated.
      bound_.push_back(std::move(e));
      b = &bound_.back();
    }
    GameObject* child = b->object.Get();
    if (!child) continue;
    Transform& t = child->transform();
    if (part.hasPosition) t.SetLocalPosition(b->restPosition + part.position);
    // The rest rotation stands on the left, so the keyed rotation turns the child about its own
    // rest axes.
    if (part.hasRotation) t.SetLocalRotation(b->restRotation * part.rotation);
  }
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::Animator)
