/*
 * These tests play generated sine tones through the audio system and measure the level of what
 * comes out. On the loopback fixture, each run call returns the mix for that stretch of time, so a
 * test alternates between changing a source, listener or mixer group and measuring the next
 * stretch. The wave-file and capture tests open the audio system themselves, and they must reset
 * the world and close the system before reading the file back. Time windows are given in sample
 * frames, converted from seconds by a helper.
 */
#include <fstream>
#include <thread>

#include "AudioTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

using namespace Engine;
using AudioTest::LoopbackFixture;
using AudioTest::Sine;

namespace {

// OpenAL Soft fixes its backend at its first call in the process: every test here that is
// not on the loopback device hears the wave-file writer.
[[maybe_unused]] const bool backendChosen = AudioSystem::SelectBackend(AudioOutput::WaveFile);

// Windows line up with the sound only while the mix runs at this rate; the capture test relies on
// it for an exact frame count.
constexpr int kRate = 44100;
// Converts seconds to sample frames, so 0.5 s is 22050; a fraction of a frame is cut off.
size_t Frames(float s) { return static_cast<size_t>(s * kRate); }

}  // namespace

TEST_F(LoopbackFixture, PlaysUntilTheClipEndsThenReportsStopped) {
  auto* s = MakeSource("beep", AudioClip::FromWav("beep", Sine(0.2f)));
  s->Play();
  // True straight after the call, before anything has been mixed.
  EXPECT_TRUE(s->isPlaying());
  WavFile mix = Run(0.1f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(mix.Rms(), 0.1);
  mix = Run(0.3f);  // 0.1 s of clip left, then silence
  EXPECT_FALSE(s->isPlaying());
  // A voice of 0 means the source holds none, so the finished sound has given its voice back.
  EXPECT_EQ(s->voice(), 0u);
  // The clip ends 0.1 s into this stretch. The windows stop at 0.09 s and resume at 0.12 s to
  // leave room around that point.
  EXPECT_GT(mix.Rms(0, Frames(0.09f)), 0.1);
  EXPECT_LT(mix.Peak(Frames(0.12f)), 1e-3);
}

TEST_F(LoopbackFixture, LoopingKeepsPlayingAndStopSilences) {
  auto* s = MakeSource("hum", AudioClip::FromWav("hum", Sine(0.1f)));
  s->loop = true;
  s->Play();
  WavFile mix = Run(0.55f);
  EXPECT_TRUE(s->isPlaying());
  // The window runs from 0.45 s to 0.55 s, across the join at 0.5 s where the 0.1 s clip starts
  // over.
  EXPECT_GT(mix.Rms(Frames(0.45f), Frames(0.1f)), 0.1);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Run(0.1f).Peak(), 1e-3);
}

TEST_F(LoopbackFixture, DisablingOrDestroyingTheObjectStopsItsSound) {
  auto clip = AudioClip::FromWav("hum", Sine(1.0f));
  auto* a = MakeSource("a", clip);
  auto* b = MakeSource("b", clip);
  a->Play();
  b->Play();
  a->gameObject()->SetActive(false);
  World::Destroy(b->gameObject());
  // Gives both changes a moment to take effect before silence is measured.
  Run(0.04f);
  EXPECT_FALSE(a->isPlaying());
  // The destroyed source can't be asked any more, so its end is checked through the number of
  // playing voices.
  EXPECT_EQ(AudioSystem::Get().playingVoices(), 0);
  EXPECT_LT(Run(0.1f).Peak(), 1e-3);
}

TEST_F(LoopbackFixture, BusyVoicesGoToTheMoreImportantSound) {
  // With two voices, the third sound to start forces a choice between the sources.
  AudioSystem::Get().maxVoices = 2;
  auto clip = AudioClip::FromWav("long", Sine(2.0f));
  // The last argument is the priority, where a lower number matters more: 10 outranks 100, and 200
  // is the first to give way.
  auto* important = MakeSource("important", clip, 10);
  auto* minor = MakeSource("minor", clip, 200);
  auto* middle = MakeSource("middle", clip, 100);
  auto* late = MakeSource("late", clip, 150);
  auto* peer = MakeSource("peer", clip, 100);
  important->Play();
  minor->Play();
  middle->Play();  // takes the voice of the least important one
  EXPECT_TRUE(important->isPlaying());
  EXPECT_FALSE(minor->isPlaying());
  EXPECT_TRUE(middle->isPlaying());
  late->Play();  // everything playing matters more
  peer->Play();  // as important as a playing sound: does not displace it
  EXPECT_FALSE(late->isPlaying());
  EXPECT_FALSE(peer->isPlaying());
  EXPECT_TRUE(middle->isPlaying());
  // A finished voice is free again.
  middle->Stop();
  // The least important of the remaining requests still plays, because a voice is free and nothing
  // has to be displaced.
  late->Play();
  EXPECT_TRUE(late->isPlaying());
  // Only the first source and this one are playing: a source that lost its voice or was refused
  // one does not start by itself later.
  EXPECT_EQ(AudioSystem::Get().playingVoices(), 2);
}

TEST_F(LoopbackFixture, PositionalSoundFadesLinearlyToMaxDistance) {
  // Level relative to the source at minDistance, source straight ahead of the listener.
  struct Case { float distance; double level; };
  // The level is 1 - (distance - 1) / 9, held at 0 beyond the maximum. At 3.25 m that is 1 - 2.25
  // / 9 = 0.75.
  const Case cases[] = {{1.0f, 1.0}, {3.25f, 0.75}, {5.5f, 0.5}, {7.75f, 0.25}, {10.0f, 0.0}, {30.0f, 0.0}};
  auto clip = AudioClip::FromWav("tone", Sine(1.0f));
  listener->transform().SetPosition({0, 1, 0});
  double reference = 0;
  for (const Case& c : cases) {
    // A new source for each distance; the one before has been stopped, so only one tone is in the
    // mix.
    auto* s = MakeSource("tone", clip);
    s->spatialBlend = 1.0f;
    s->minDistance = 1.0f;
    s->maxDistance = 10.0f;
    s->transform().SetPosition({0, 1, c.distance});
    s->Play();
    const double rms = Run(0.1f).Rms(Frames(0.02f));
    s->Stop();
    // The case at 1 m has to stay first in the table, since the later ones are divided by its
    // level; without it the check below fails on 0.
    if (c.distance == 1.0f) reference = rms;
    ASSERT_GT(reference, 0.05);
    EXPECT_NEAR(rms / reference, c.level, 0.02) << "at " << c.distance << " m";
  }
}

TEST_F(LoopbackFixture, PositionalSoundPansTowardItsSideAndFollowsTheListener) {
  auto* s = MakeSource("right", AudioClip::FromWav("tone", Sine(2.0f)));
  s->spatialBlend = 1.0f;
  // Keeps the source at 3 m well inside its range, so the first two measurements compare sides and
  // not fading.
  s->maxDistance = 50.0f;
  s->transform().SetPosition({3, 0, 0});  // the listener looks along +Z: +X is its right
  s->Play();
  WavFile mix = Run(0.1f);
  // The arguments are the first frame, the number of frames and the channel: 0 is left, 1 is
  // right, and SIZE_MAX takes everything up to the end.
  const double left = mix.Rms(Frames(0.02f), SIZE_MAX, 0), right = mix.Rms(Frames(0.02f), SIZE_MAX, 1);
  EXPECT_GT(right, 2 * left);
  // Turned around, the listener hears it on the left.
  listener->transform().SetEulerAngles({0, 180, 0});
  mix = Run(0.1f);
  EXPECT_GT(mix.Rms(Frames(0.04f), SIZE_MAX, 0), 2 * mix.Rms(Frames(0.04f), SIZE_MAX, 1));
  // Walking away past the maximum distance silences it.
  listener->transform().SetPosition({60, 0, 0});
  // The listener is now 57 m from the source, beyond its maximum of 50.
  EXPECT_LT(Run(0.1f).Peak(Frames(0.04f)), 1e-3);
}

TEST_F(LoopbackFixture, WithoutAListenerTheMainCameraHears) {
  // The disabled listener still faces +Z and would hear the source on its right. The camera faces
  // the other way, so the louder side shows which of the two is used.
  listener->GetComponent<AudioListener>()->SetEnabled(false);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform().SetEulerAngles({0, 180, 0});  // looking along -Z: +X is on its left
  auto* s = MakeSource("side", AudioClip::FromWav("tone", Sine(1.0f)));
  s->spatialBlend = 1.0f;
  s->maxDistance = 50.0f;
  s->transform().SetPosition({3, 0, 0});
  s->Play();
  const WavFile mix = Run(0.1f);
  EXPECT_GT(mix.Rms(Frames(0.02f), SIZE_MAX, 0), 2 * mix.Rms(Frames(0.02f), SIZE_MAX, 1));
}

TEST_F(LoopbackFixture, MixerGroupsScaleTheirSources) {
  auto clip = AudioClip::FromWav("tone", Sine(2.0f));
  auto master = AudioMixerGroup::Get("Master");
  // The second argument makes Master the parent, so a source in SFX is scaled by both groups.
  auto sfx = AudioMixerGroup::Get("SFX", master);
  auto* s = MakeSource("s", clip);
  s->outputAudioMixerGroup = sfx;
  s->volume = 0.8f;
  s->Play();
  // The source's own volume of 0.8 is part of this reference as well as of the later levels, so it
  // cancels out of the ratios.
  const double full = Run(0.1f).Rms(Frames(0.04f));
  ASSERT_GT(full, 0.05);
  struct Case { float master, sfx; bool mute; double level; };
  // Volumes multiply down the chain, so 0.5 x 0.5 gives 0.25. The mute silences the source
  // although both volumes are 1.
  const Case cases[] = {{1.0f, 0.5f, false, 0.5}, {0.5f, 0.5f, false, 0.25}, {1.0f, 1.0f, true, 0.0}};
  for (const Case& c : cases) {
    master->SetVolume(c.master);
    sfx->SetVolume(c.sfx);
    sfx->mute = c.mute;
    const double rms = Run(0.1f).Rms(Frames(0.04f));
    EXPECT_NEAR(rms / full, c.level, 0.02) << c.master << " x " << c.sfx;
  }
  // The listener's master volume multiplies everything.
  sfx->mute = false;
  // Both groups go back to full, so the halving measured next can come only from the listener.
  master->SetVolume(1);
  sfx->SetVolume(1);
  // The volume is static: it belongs to no single listener object and applies on top of the
  // groups.
  AudioListener::volume = 0.5f;
  EXPECT_NEAR(Run(0.1f).Rms(Frames(0.04f)) / full, 0.5, 0.02);
}

TEST_F(LoopbackFixture, PitchChangesSpeed) {
  auto* s = MakeSource("s", AudioClip::FromWav("tone", Sine(0.2f)));
  s->pitch = 2.0f;
  s->Play();
  // Longer than the 0.1 s the clip lasts at double speed, but shorter than its normal 0.2 s, so an
  // ignored pitch would still be playing.
  Run(0.14f);
  EXPECT_FALSE(s->isPlaying());  // 0.2 s of clip at double speed lasts 0.1 s
}

TEST(AudioWaveOutput, WritesAnAudibleFileWithoutADevice) {
  World::Get().Reset();
  const std::filesystem::path out = std::filesystem::path(ORVIK_BINARY_DIR) / "audio-wave-output.wav";
  // A file left by an earlier run could otherwise pass the checks at the end.
  std::filesystem::remove(out);
  AudioOpenOptions options;
  options.output = AudioOutput::WaveFile;
  options.waveFile = out;
  ASSERT_TRUE(AudioSystem::Get().Open(options));
  auto* o = GameObject::Create("beep");
  auto* s = o->AddComponent<AudioSource>();
  s->clip = AudioClip::FromWav("beep", Sine(0.25f));
  s->Play();
  ASSERT_TRUE(s->isPlaying());
  // The writer mixes on its own thread at the pace of a real device.
  for (int i = 0; i < 500 && s->isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after 500 x 10 ms = 5 s, so a voice that never ends fails here and
  // doesn't hang the test.
  EXPECT_FALSE(s->isPlaying());
  World::Get().Reset();
  // Closing comes before loading, so the writer has finished with the file when it is read.
  AudioSystem::Get().Close();
  std::string why;
  auto wav = WavFile::Load(out, &why);
  ASSERT_TRUE(wav) << why;
  // Only a lower bound, because the writer runs on its own clock and may add silence around the
  // clip.
  EXPECT_GE(wav->lengthSeconds(), 0.25);
  EXPECT_GT(wav->Peak(), 0.2);
  EXPECT_GT(wav->Rms(), 0.02);
}

TEST(AudioClipLoading, BadFilesLogAndGiveNothing) {
  LogCapture log;
  EXPECT_EQ(AudioClip::Load("sounds/no_such_sound"), nullptr);
  EXPECT_TRUE(log.Contains("Audio clip sounds/no_such_sound: no such asset"));
  // The text has RIFF and WAVE where a wave header has them, so the file gets past the first look
  // and fails for want of a format chunk.
  const auto junk = std::filesystem::path(ORVIK_BINARY_DIR) / "junk.wav";
  { std::ofstream(junk) << "RIFF....WAVEjunk"; }
  EXPECT_EQ(AudioClip::LoadFile(junk), nullptr);
  EXPECT_TRUE(log.ContainsSubstring("no format chunk"));
}

TEST(AudioCapture, PacedLoopbackMixesTheFrameClockAndKeepsIt) {
  World::Get().Reset();
  const auto out = std::filesystem::path(ORVIK_BINARY_DIR) / "audio-capture.wav";
  std::filesystem::remove(out);
  AudioOpenOptions options;
  options.output = AudioOutput::Loopback;
  // Each world step now mixes its own length of sound, so the length of the capture depends on the
  // steps and not on how fast the test runs.
  options.paceWithFrames = true;
  options.captureFile = out;
  ASSERT_TRUE(AudioSystem::Get().Open(options));
  auto* s = GameObject::Create("beep")->AddComponent<AudioSource>();
  s->clip = AudioClip::FromWav("beep", Sine(0.1f));
  s->Play();
  for (int i = 0; i < 4; ++i) World::Get().Step(0.02f);
  EXPECT_TRUE(s->isPlaying());  // 0.08 s of frames: not over yet, however fast they ran
  for (int i = 0; i < 3; ++i) World::Get().Step(0.02f);
  EXPECT_FALSE(s->isPlaying());
  World::Get().Reset();
  AudioSystem::Get().Close();
  auto wav = WavFile::Load(out, nullptr);
  ASSERT_TRUE(wav);
  // Seven steps of 0.02 s make 0.14 s, or 6174 frames. The count is exact, so no step may be
  // dropped or mixed twice.
  EXPECT_EQ(wav->frameCount(), Frames(0.14f));
  EXPECT_GT(wav->Rms(0, Frames(0.09f)), 0.1);
  // The clip is over at 0.1 s; what was mixed after that has to be silence and still be in the
  // file.
  EXPECT_LT(wav->Peak(Frames(0.11f)), 1e-3);
}
