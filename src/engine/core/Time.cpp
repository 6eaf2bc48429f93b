/*
 * Keeps the real, scaled and fixed-step clocks, advanced by BeginFrame once per frame and by
 * BeginFixedStep per physics step.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace Engine {

float Time::timeScale = 1.0f;
float Time::fixedDeltaTime = 0.02f;
float Time::maximumDeltaTime = 1.0f / 3.0f;
int Time::targetFrameRate = -1;
float Time::deltaTime_ = 0.0f;
float Time::unscaledDeltaTime_ = 0.0f;
double Time::time_ = 0.0;
double Time::unscaledTime_ = 0.0;
double Time::fixedTime_ = 0.0;
int64_t Time::frameCount_ = 0;
bool Time::inFixedTimeStep_ = false;

void Time::BeginFrame(float realDelta) {
  // A negative delta counts as zero, so the clocks never run backwards.
  realDelta = std::max(0.0f, realDelta);
  unscaledDeltaTime_ = realDelta;
  unscaledTime_ += realDelta;
  // The cap applies after scaling: 0.5 s at scale 1 is cut to 1/3 s, but at scale 0.5 it passes as
  // 0.25 s.
  deltaTime_ = std::min(realDelta * std::max(0.0f, timeScale), maximumDeltaTime);
  time_ += deltaTime_;
  ++frameCount_;
}

void Time::BeginFixedStep() {
  inFixedTimeStep_ = true;
  fixedTime_ += fixedDeltaTime;
}

void Time::EndFixedStep() { inFixedTimeStep_ = false; }

void Time::Reset() {
  timeScale = 1.0f;
  fixedDeltaTime = 0.02f;
  maximumDeltaTime = 1.0f / 3.0f;
  targetFrameRate = -1;
  deltaTime_ = unscaledDeltaTime_ = 0.0f;
  time_ = unscaledTime_ = fixedTime_ = 0.0;
  frameCount_ = 0;
  inFixedTimeStep_ = false;
}

}  // namespace Engine
