// What recording a session costs a frame: the recorder's end-of-frame work while two fingers
// move (a pinch or a two-finger drag, the busiest input a player makes), and what stopping a
// ten-minute session costs once.
#include <benchmark/benchmark.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "ui/SessionRecorder.h"

namespace {

using Orvik::UI::SessionRecorder;

void MoveTwoFingers(int frame) {
  auto& input = Engine::TouchInput::Get();
  const float x = 400.0f + static_cast<float>(frame % 600);
  input.ScriptTouch(0, frame == 0 ? Engine::TouchPhase::Began : Engine::TouchPhase::Moved, {x, 300});
  input.ScriptTouch(1, frame == 0 ? Engine::TouchPhase::Began : Engine::TouchPhase::Moved, {x + 200, 500});
  input.EarlyUpdate();
}

void BM_RecorderFrameTwoFingers(benchmark::State& state) {
  Engine::World::Get().Reset();
  auto& input = Engine::TouchInput::Get();
  input.Clear();
  auto& recorder = SessionRecorder::Get();
  recorder.Begin({"SandboxScene", 1, 1920, 1080});
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MoveTwoFingers(frame++);
    state.ResumeTiming();
    recorder.EndOfFrame();
  }
  recorder.Abandon();
  input.Clear();
}
BENCHMARK(BM_RecorderFrameTwoFingers)->Unit(benchmark::kMicrosecond);

void BM_RecorderStopTenMinutes(benchmark::State& state) {
  auto& input = Engine::TouchInput::Get();
  auto& recorder = SessionRecorder::Get();
  for (auto _ : state) {
    state.PauseTiming();
    Engine::World::Get().Reset();
    input.Clear();
    recorder.Begin({"SandboxScene", 1, 1920, 1080});
    for (int f = 0; f < 36000; ++f) {
      MoveTwoFingers(f);
      recorder.EndOfFrame();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(recorder.Finish());
  }
  input.Clear();
}
BENCHMARK(BM_RecorderStopTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
