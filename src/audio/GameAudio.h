#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"

namespace Orvik {

// The game's one sound service: short sounds and music on named channels, each channel a sound
// source on a child object "AudioChannel-<name>" made on first use; it remembers each channel's
// last volume and silences all sounds or all music through two switches that follow the stored
// "music" setting. One persistent instance for the whole run.
class GameAudio : public Engine::Component {
  ORVIK_COMPONENT(GameAudio)
 public:
  Engine::AudioClipRef clickSound;
  Engine::AudioClipRef playSound;
  std::vector<Engine::AudioClipRef> musicBG;
  std::map<std::string, Engine::Ref<Engine::AudioSource>> channels_sfx;
  std::map<std::string, Engine::Ref<Engine::AudioSource>> channels_music;
  std::map<std::string, float> channels_volume;
  bool is_music = true;
  bool is_effect = true;

  static void DeclareFields(auto& f) {
    f("clickSound", &GameAudio::clickSound)("playSound", &GameAudio::playSound)("musicBG", &GameAudio::musicBG)(
        "channels_sfx", &GameAudio::channels_sfx)("channels_music", &GameAudio::channels_music)(
        "channels_volume", &GameAudio::channels_volume)("is_music", &GameAudio::is_music)(
        "is_effect", &GameAudio::is_effect);
  }

  // Volumes of channels never given one.
  static constexpr float kDefaultSfxVolume = 0.8f;
  static constexpr float kDefaultMusicVolume = 0.4f;
  // The channel priority on the engine's 0 (most important) to 256 scale.
  static constexpr int kChannelPriority = 128;

  static GameAudio* Get();

  void PlaySFX(const std::string& channel, const Engine::AudioClipRef& sound, float vol, bool priority, bool loop);
  void PlayMusic(const std::string& channel, const Engine::AudioClipRef& music, float vol, bool loop);
  void StopMusic(const std::string& channel);
  void StopSoundFX(const std::string& channel);
  void StopAllSound();
  void RefreshVolume();

  bool IsMusicPlaying(const std::string& channel) const;
  Engine::AudioSource* GetChannel(const std::string& channel) const;
  Engine::AudioSource* GetMusicChannel(const std::string& channel) const;
  bool DoesChannelExist(const std::string& channel) const { return GetChannel(channel) != nullptr; }
  bool DoesMusicChannelExist(const std::string& channel) const { return GetMusicChannel(channel) != nullptr; }
  Engine::AudioSource* CreateChannel(const std::string& channel, int priority);
  // The sound channel's object goes once its sound has ended: for channels named after one
  // short-lived object (an explosive's), which would otherwise pile up for the whole run.
  void ReleaseChannel(const std::string& channel);
  size_t sfxChannelCount() const { return channels_sfx.size(); }

  // Shortcuts that do nothing without a service: looping music, a sound with priority, a stop.
  static void Music(const std::string& channel, const Engine::AudioClipRef& audio, float volume);
  static void SFX(const std::string& channel, const Engine::AudioClipRef& audio, float volume, bool loop);
  static void Stop(const std::string& channel);

  void ClickButton();
  void PlayButton();
  void PlayBGMusic();
  void PlayBGMusic(const Engine::AudioClipRef& clip);

  // The two switches; setting either refreshes every channel's volume.
  bool Is_Music() const { return is_music; }
  void Is_Music(bool on);
  bool Is_Effect() const { return is_effect; }
  void Is_Effect(bool on);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::set<std::string> released_;
  static inline Engine::Ref<GameAudio> instance;
  static Engine::AudioSource* Lookup(const std::map<std::string, Engine::Ref<Engine::AudioSource>>& channels,
                                     const std::string& channel);
  float RememberedVolume(const std::string& channel, float fallback) const;
};

}  // namespace Orvik
