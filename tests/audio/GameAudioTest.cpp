/*
 * Plays sounds and music through the GameAudio service on a loopback device and checks both the
 * channel state and the signal that comes out. StartService adds the component and steps the world
 * once, because Start is what reads the stored switch; a test that needs another setting saves it
 * before that call. Sounds and music play on named channels, and the volume asked for is
 * remembered apart from the one in use, so muting can be undone. Run lets time pass and returns
 * the output to be measured.
 */
#include <filesystem>

#include <unistd.h>

#include "engine/audio/AudioTestSupport.h"
#include "audio/AutoPlaySound.h"
#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "engine/core/Settings.h"

using namespace Engine;
using AudioTest::Sine;
using Orvik::GameAudio;
using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

namespace {

// The service on the loopback device, with a settings store of its own per test.
class GameAudioTest : public AudioTest::LoopbackFixture {
 protected:
  void SetUp() override {
    LoopbackFixture::SetUp();
    // The process id keeps test processes that run side by side out of each other's settings. The
    // folder is removed first in case an earlier process with the same id left one.
    dir_ = std::filesystem::temp_directory_path() / ("orvik-gameaudio-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    Settings::SetDirectory(dir_);
  }
  void TearDown() override {
    LoopbackFixture::TearDown();
    // Settings are pointed away from the folder before it is deleted.
    Settings::SetDirectory({});
    std::filesystem::remove_all(dir_);
  }

  GameAudio* StartService() {
    auto* o = GameObject::Create("GameAudio");
    auto* a = o->AddComponent<GameAudio>();
    World::Get().Step(0.02f);  // Start reads the stored switch
    return a;
  }

  // Two distinct clips, so a test can tell from the pointer which one a channel holds.
  AudioClipRef low = AudioClip::FromWav("low", Sine(2.0f, 0.5f, 220));
  AudioClipRef high = AudioClip::FromWav("high", Sine(2.0f, 0.5f, 880));
  std::filesystem::path dir_;
};

TEST_F(GameAudioTest, FirstRunTurnsSoundOnAndStoresIt) {
  // Set away from 1 so that the check at the end proves the service's start changed it.
  AudioListener::volume = 0.3f;
  GameAudio* audio = StartService();
  EXPECT_EQ(GameAudio::Get(), audio);
  EXPECT_TRUE(audio->is_music);
  EXPECT_TRUE(audio->is_effect);
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Music), 1);
  EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f);
}

TEST_F(GameAudioTest, StoredMusicOffSilencesMusicAndSounds) {
  // Saved before the service starts, since Start reads it. This one stored value governs both the
  // music and the effects switch.
  GameUtils::SaveLocal(KeyLocal::Music, 0);
  GameAudio* audio = StartService();
  EXPECT_FALSE(audio->is_music);
  EXPECT_FALSE(audio->is_effect);
  audio->PlaySFX("hit", low, 0.7f, true, false);
  audio->PlayMusic("bg_music", high, 0.5f, true);
  // Muting doesn't stop or refuse a sound: the channel plays on at no volume, so it can be heard
  // again once the switch is turned back.
  EXPECT_TRUE(audio->GetChannel("hit")->isPlaying());
  EXPECT_LT(Run(0.2f).Peak(), 1e-3);
  // Switching sound back on brings back the volumes asked for.
  audio->Is_Effect(true);
  audio->Is_Music(true);
  EXPECT_FLOAT_EQ(audio->GetChannel("hit")->volume, 0.7f);
  EXPECT_FLOAT_EQ(audio->GetMusicChannel("bg_music")->volume, 0.5f);
  EXPECT_GT(Run(0.2f).Rms(), 0.1);
}

TEST_F(GameAudioTest, ChannelsAreNamedChildSourcesMadeOnFirstUse) {
  GameAudio* audio = StartService();
  // An empty name gets no channel, and callers receive null.
  EXPECT_EQ(audio->CreateChannel("", 128), nullptr);
  EXPECT_FALSE(audio->DoesChannelExist("drop_item"));
  audio->PlaySFX("drop_item", low, 0.6f, false, false);
  audio->PlaySFX("", low, 0.6f, true, false);          // no name: nothing
  audio->PlaySFX("no_clip", nullptr, 0.6f, true, false);  // no sound: nothing
  EXPECT_FALSE(audio->DoesChannelExist("no_clip"));
  AudioSource* s = audio->GetChannel("drop_item");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject()->name(), "AudioChannel-drop_item");
  EXPECT_EQ(s->gameObject()->parent(), audio->gameObject());
  // No call here passed a priority number for this channel; 128 is what PlaySFX gives a channel it
  // makes.
  EXPECT_EQ(s->priority, 128);
  EXPECT_FLOAT_EQ(s->volume, 0.6f);
  EXPECT_FALSE(audio->DoesMusicChannelExist("drop_item"));  // sounds and music are separate maps

  audio->PlayMusic("bg_music", high, 0.1f, true);
  EXPECT_TRUE(audio->IsMusicPlaying("bg_music"));
  // Stopping a name that has no channel, or an empty one, does nothing.
  audio->StopMusic("missing");
  audio->StopSoundFX("");
  // Ends the channels of both maps, the music and the sound started above.
  audio->StopAllSound();
  EXPECT_FALSE(audio->IsMusicPlaying("bg_music"));
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(GameAudioTest, BusyChannelDropsRequestsWithoutPriority) {
  GameAudio* audio = StartService();
  audio->PlaySFX("doll_hit", low, 0.5f, false, false);
  // The last argument decides what a busy channel does: false drops the request, true replaces
  // what is playing. Here the clip and the volume of 0.5 stay.
  audio->PlaySFX("doll_hit", high, 0.9f, false, false);
  AudioSource* s = audio->GetChannel("doll_hit");
  EXPECT_EQ(s->clip, low);
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  EXPECT_FLOAT_EQ(audio->channels_volume["doll_hit"], 0.9f);  // remembered even when dropped
  // Moves the play position well past 0.05 s, so that the later check on time() can tell a restart
  // from a clip that simply carried on.
  Run(0.3f);
  audio->PlaySFX("doll_hit", high, 0.9f, true, false);
  EXPECT_EQ(s->clip, high);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(s->time(), 0.05f);  // restarted from the top
}

TEST_F(GameAudioTest, SameMusicAlreadyPlayingIsNotRestarted) {
  GameAudio* audio = StartService();
  GameAudio::Music("bg_music", low, 0.4f);
  Run(0.3f);
  AudioSource* s = audio->GetMusicChannel("bg_music");
  // Taken after 0.3 s of play: a restart would bring the position back to 0 and below this value.
  const float before = s->time();
  EXPECT_GT(before, 0.2f);
  // The same clip on the same channel is left alone even though the last argument is true.
  audio->PlayMusic("bg_music", low, 0.4f, true);
  EXPECT_GE(s->time(), before);
  audio->PlayMusic("bg_music", high, 0.4f, true);  // another track replaces it
  EXPECT_EQ(s->clip, high);
  EXPECT_LT(s->time(), 0.05f);
  EXPECT_TRUE(s->loop);
}

TEST_F(GameAudioTest, RefreshGivesChannelsWithoutAVolumeTheDefaults) {
  GameAudio* audio = StartService();
  audio->PlaySFX("blade_slash", low, 0.3f, true, false);
  audio->PlayMusic("bg_music", high, 0.1f, true);
  // With nothing remembered, a refresh falls back to 0.8 for sounds and 0.4 for music. Both differ
  // from the 0.3 and 0.1 asked for above, so old values can't pass for defaults.
  audio->channels_volume.clear();
  audio->RefreshVolume();
  EXPECT_FLOAT_EQ(audio->GetChannel("blade_slash")->volume, 0.8f);
  EXPECT_FLOAT_EQ(audio->GetMusicChannel("bg_music")->volume, 0.4f);
  // The effects switch leaves music channels as they are.
  audio->Is_Effect(false);
  EXPECT_FLOAT_EQ(audio->GetChannel("blade_slash")->volume, 0.0f);
  EXPECT_FLOAT_EQ(audio->GetMusicChannel("bg_music")->volume, 0.4f);
}

TEST_F(GameAudioTest, OneServiceAndShortcutsThatNeedNone) {
  GameAudio::SFX("x", low, 1, false);  // no service yet: nothing, no crash
  GameAudio::Stop("x");
  GameAudio* audio = StartService();
  auto* second = GameObject::Create("GameAudio2");
  second->AddComponent<GameAudio>();
  // Gives the second service time to start, find the first one in place and remove its object.
  Run(0.04f);
  EXPECT_EQ(GameAudio::Get(), audio);
  EXPECT_EQ(World::Get().activeScene().Find("GameAudio2"), nullptr);
  // The surviving service sits in the persistent scene, apart from the active one.
  EXPECT_EQ(audio->gameObject()->scene(), &World::Get().persistentScene());

  audio->clickSound = low;
  audio->ClickButton();
  EXPECT_EQ(audio->GetChannel("button_click")->clip, low);
  EXPECT_FLOAT_EQ(audio->GetChannel("button_click")->volume, 0.7f);
  audio->musicBG = {high};
  audio->PlayBGMusic();
  EXPECT_TRUE(audio->IsMusicPlaying("bg_music"));
  EXPECT_FLOAT_EQ(audio->GetMusicChannel("bg_music")->volume, 0.1f);
  // The static Stop takes a name and reaches music channels as well.
  GameAudio::Stop("bg_music");
  EXPECT_FALSE(audio->IsMusicPlaying("bg_music"));
}

TEST_F(GameAudioTest, AutoPlaySoundPlaysOnItsObjectsChannel) {
  GameAudio* audio = StartService();
  auto* crate = GameObject::Create("crate_7");
  // The object's name, crate_7, becomes the channel name. The clip is set before the step below,
  // in which the component starts and plays it.
  crate->AddComponent<Orvik::AutoPlaySound>()->clipAutoPlay = AudioClip::Load("sounds/doll_drop");
  World::Get().Step(0.02f);
  AudioSource* s = audio->GetChannel("crate_7");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume, 0.7f);
  EXPECT_GT(Run(0.1f).Rms(), 0.01);
}

}  // namespace
