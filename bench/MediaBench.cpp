// Costs of the platform's media services per frame: turning queued touches into the frame's
// touch list, mixing many voices, and building and drawing an interface of many controls.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiScrollList.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiToggle.h"

namespace {

using namespace Engine;

void BM_TouchFrameTenFingers(benchmark::State& state) {
  World::Get().Reset();
  auto& input = TouchInput::Get();
  input.Install();
  input.Clear();
  for (int f = 0; f < 10; ++f) input.ScriptTouch(f, TouchPhase::Began, {100.0f * f, 100});
  input.EarlyUpdate();
  float x = 0;
  for (auto _ : state) {
    x += 1;
    for (int f = 0; f < 10; ++f) input.ScriptTouch(f, TouchPhase::Moved, {100.0f * f + x, 100});
    input.EarlyUpdate();
    benchmark::DoNotOptimize(input.touches().data());
  }
  input.Clear();
}
BENCHMARK(BM_TouchFrameTenFingers)->Unit(benchmark::kMicrosecond);

// One 60 Hz frame of mixing (735 frames at 44.1 kHz) with N positional voices playing.
void BM_MixFrameVoices(benchmark::State& state) {
  World::Get().Reset();
  AudioOpenOptions o;
  o.output = AudioOutput::Loopback;
  if (!AudioSystem::Get().Open(o)) {
    state.SkipWithError("no loopback device");
    return;
  }
  WavFile w;
  w.sampleRate = 22050;
  for (int i = 0; i < 22050; ++i) w.samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.05)));
  auto clip = AudioClip::FromWav("tone", w);
  const int voices = static_cast<int>(state.range(0));
  AudioSystem::Get().maxVoices = voices;
  for (int i = 0; i < voices; ++i) {
    auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->spatialBlend = 1;
    s->maxDistance = 50;
    s->transform().SetPosition({static_cast<float>(i % 7), 0, static_cast<float>(i % 11)});
    s->Play();
  }
  for (auto _ : state) {
    AudioSystem::Get().Render();  // refresh every voice, as each frame does
    benchmark::DoNotOptimize(AudioSystem::Get().Render(735).samples.data());
  }
  World::Get().Reset();
  AudioSystem::Get().Close();
}
BENCHMARK(BM_MixFrameVoices)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// An interface frame: a menu of buttons plus a scrolling list of toggles, built and drawn over
// a 1920 x 1080 frame on the headless renderer.
void BM_InterfaceFrame(benchmark::State& state) {
  auto context = HeadlessContext::Create();
  if (!context) {
    state.SkipWithError("no EGL context");
    return;
  }
  World::Get().Reset();
  auto renderer = RenderSystem::Create(1920, 1080);
  TouchInput::Get().Install();
  UiSystem::Get().Install();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<UiCanvas>();
  for (int i = 0; i < 20; ++i) {
    auto* b = GameObject::Create("Button" + std::to_string(i), canvas)->AddComponent<UiButton>();
    b->label = "Button " + std::to_string(i);
    b->anchoredPosition = {-800.0f + 80 * i, 450};
    b->sizeDelta = {70, 70};
  }
  auto* list = GameObject::Create("List", canvas)->AddComponent<UiScrollList>();
  list->sizeDelta = {400, 800};
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    auto* t = GameObject::Create("Slot" + std::to_string(i), list->gameObject())->AddComponent<UiToggle>();
    t->label = "Item " + std::to_string(i);
    t->sizeDelta = {0, 120};
  }
  World::Get().Step(1 / 60.0f);
  for (auto _ : state) World::Get().Step(1 / 60.0f);
  World::Get().Reset();
  UiSystem::Get().Shutdown();
  renderer.reset();
}
BENCHMARK(BM_InterfaceFrame)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
