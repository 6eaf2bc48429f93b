#pragma once
#include <cstdint>

namespace Engine {

// Game time = real time x time scale. Physics steps at a fixed step of game time; a frame's
// game step is capped so one stall never spirals into many physics steps.
class Time {
 public:
  static float timeScale;
  static float fixedDeltaTime;     // 0.02 s of game time
  static float maximumDeltaTime;   // cap on one frame's game step
  // Frames per second the window loop paces itself to; 0 or less runs as fast as frames come.
  static int targetFrameRate;

  // Inside a fixed step this reads the fixed step, as physics code expects.
  static float deltaTime() { return inFixedTimeStep_ ? fixedDeltaTime : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double time() { return inFixedTimeStep_ ? fixedTime_ : time_; }
  static double unscaledTime() { return unscaledTime_; }
  static double fixedTime() { return fixedTime_; }
  static int64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixedTimeStep_; }

  // Driven by the world's frame loop (and by tests that need a known clock).
  static void BeginFrame(float realDelta);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void Reset();

 private:
  static float deltaTime_;
  static float unscaledDeltaTime_;
  static double time_;
  static double unscaledTime_;
  static double fixedTime_;
  static int64_t frameCount_;
  static bool inFixedTimeStep_;
};

}  // namespace Engine
