/*
 * Gives audio tests a known signal and a clean engine to play it in. Sine builds a mono tone in
 * memory, and LoopbackFixture resets the shared world, clock and listener volume before opening
 * the audio system, then adds a listener. A test makes sources with MakeSource and hears them
 * through Run, which steps the game while it renders.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace AudioTest {

inline Engine::WavFile Sine(float seconds, float amplitude = 0.5f, float hz = 440.0f, int rate = 44100) {
  Engine::WavFile w;
  w.sampleRate = rate;
  w.channels = 1;
  // The count is truncated to whole samples: 0.5 s at 44100 gives 22050.
  const size_t n = static_cast<size_t>(seconds * rate);
  for (size_t i = 0; i < n; ++i)
    w.samples.push_back(static_cast<int16_t>(amplitude * 32767.0f * std::sin(2.0 * M_PI * hz * i / rate)));
  return w;
}

// Mixes through OpenAL's loopback device, so a test hears exactly the game time it steps.
class LoopbackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::World::Get().Reset();
    Engine::Time::Reset();
    Engine::Time::timeScale = 1.0f;
    Engine::AudioListener::volume = 1.0f;
    Engine::AudioOpenOptions options;
    options.output = Engine::AudioOutput::Loopback;
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(Engine::AudioSystem::Get().Open(options));
    Engine::AudioSystem::Get().maxVoices = 32;
    listener = Engine::GameObject::Create("Main Camera");
    listener->AddComponent<Engine::AudioListener>();
  }
  void TearDown() override {
    // The world's objects go first, while the audio system is still open.
    Engine::World::Get().Reset();
    Engine::AudioSystem::Get().Close();
    Engine::AudioMixerGroup::ClearAll();
  }

  Engine::AudioSource* MakeSource(const std::string& name, Engine::AudioClipRef clip, int priority = 128) {
    auto* o = Engine::GameObject::Create(name);
    auto* s = o->AddComponent<Engine::AudioSource>();
    s->clip = std::move(clip);
    s->priority = priority;
    return s;
  }

  Engine::WavFile Run(float seconds) { return Engine::AudioSystem::Get().RenderWhileStepping(seconds, 0.02f); }

  Engine::GameObject* listener = nullptr;
};

}  // namespace AudioTest
