/*
 * Plays short sounds and music through one sound source per channel name, kept in separate maps
 * and created when a name is first played. Awake settles which instance serves, and the static
 * shortcuts reach it through Get. The play methods store the requested volume before the switches
 * are applied, so RefreshVolume can restore the right loudness when a switch goes back on.
 * Released sound channels wait in a set until Update finds them silent and destroys their objects.
 */
#include "audio/GameAudio.h"

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace Orvik {

using Engine::AudioClipRef;
using Engine::AudioSource;
using Utils::GameUtils;
using Utils::KeyLocal;

GameAudio* GameAudio::Get() { return instance.Get(); }

void GameAudio::Awake() {
  // A later instance removes its own object and leaves the first one serving, so existing channels
  // and switches stay in use.
  if (GameAudio* other = instance.Get(); other && other != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  instance = this;
  Engine::World::DontDestroyOnLoad(gameObject());
}

void GameAudio::Start() {
  // An instance that lost in Awake must not touch the global volume or the stored setting.
  if (instance.Get() != this) return;
  Engine::AudioListener::volume = 1.0f;
  const int music = GameUtils::GetIntLocal(KeyLocal::Music);
  if (music < 0) {
    is_music = is_effect = true;
    GameUtils::SaveLocal(KeyLocal::Music, 1);
  } else if (music == 0) {
    is_music = is_effect = false;
  }
}

void GameAudio::OnDestroy() {
  // Only the serving instance clears the reference; a duplicate on its way out must leave it
  // alone.
  if (instance.Get() == this) instance.Reset();
}

AudioSource* GameAudio::Lookup(const std::map<std::string, Engine::Ref<AudioSource>>& channels,
                               const std::string& channel) {
  auto it = channels.find(channel);
  // Null for an unknown name and also when the stored reference no longer yields a source; the
  // play methods then build a new channel.
  return it == channels.end() ? nullptr : it->second.Get();
}

AudioSource* GameAudio::GetChannel(const std::string& channel) const { return Lookup(channels_sfx, channel); }
AudioSource* GameAudio::GetMusicChannel(const std::string& channel) const { return Lookup(channels_music, channel); }

bool GameAudio::IsMusicPlaying(const std::string& channel) const {
  AudioSource* s = GetMusicChannel(channel);
  return s && s->isPlaying();
}

// The caller must store the result in the right map, or later lookups will not find it.
AudioSource* GameAudio::CreateChannel(const std::string& channel, int priority) {
  if (channel.empty()) return nullptr;
  Engine::GameObject* o = Engine::GameObject::Create("AudioChannel-" + channel, gameObject());
  auto* s = o->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->loop = false;
  s->priority = priority;
  return s;
}

void GameAudio::PlaySFX(const std::string& channel, const AudioClipRef& sound, float vol, bool priority, bool loop) {
  if (channel.empty() || !sound) return;
  // Stored even if a busy channel then refuses the request. Sounds and music share this map, so
  // channels of the same name share one volume.
  channels_volume[channel] = vol;
  AudioSource* s = GetChannel(channel);
  if (!s) {
    s = CreateChannel(channel, kChannelPriority);
    channels_sfx[channel] = s;
  }
  // A busy channel is only interrupted by a request with priority.
  if (!priority && s->isPlaying()) return;
  s->clip = sound;
  // With the switch off the sound still runs, at volume zero, so turning the switch on midway
  // makes it audible.
  s->volume = is_effect ? vol : 0.0f;
  s->loop = loop;
  s->Play();
}

void GameAudio::PlayMusic(const std::string& channel, const AudioClipRef& music, float vol, bool loop) {
  if (channel.empty() || !music) return;
  // If this track is already playing, the new volume is only remembered and reaches the source at
  // the next RefreshVolume.
  channels_volume[channel] = vol;
  AudioSource* s = GetMusicChannel(channel);
  if (!s) {
    s = CreateChannel(channel, kChannelPriority);
    // Slow motion deepens the sounds, not the music.
    s->scaledPitch = false;
    channels_music[channel] = s;
  }
  // The same track already playing goes on undisturbed.
  if (s->isPlaying() && s->clip == music) return;
  s->clip = music;
  s->volume = is_music ? vol : 0.0f;
  s->loop = loop;
  s->Play();
}

void GameAudio::StopMusic(const std::string& channel) {
  if (AudioSource* s = GetMusicChannel(channel)) s->Stop();
}

void GameAudio::StopSoundFX(const std::string& channel) {
  if (AudioSource* s = GetChannel(channel)) s->Stop();
}

void GameAudio::ReleaseChannel(const std::string& channel) {
  // Playing on the channel again does not remove the mark: it still goes once that later sound
  // ends.
  if (GetChannel(channel)) released_.insert(channel);
}

void GameAudio::Update() {
  for (auto it = released_.begin(); it != released_.end();) {
    AudioSource* s = GetChannel(*it);
    if (s && s->isPlaying()) {
      ++it;
      continue;
    }
    if (s) Engine::World::Destroy(s->gameObject());
    // The name leaves the maps at once, so the next PlaySFX builds a fresh channel instead of
    // using the destroyed one.
    channels_sfx.erase(*it);
    channels_volume.erase(*it);
    // Erased last, because the lines above still read the name through the iterator.
    it = released_.erase(it);
  }
}

void GameAudio::StopAllSound() {
  for (auto& [name, ref] : channels_music)
    if (AudioSource* s = ref.Get()) s->Stop();
  for (auto& [name, ref] : channels_sfx)
    if (AudioSource* s = ref.Get()) s->Stop();
}

float GameAudio::RememberedVolume(const std::string& channel, float fallback) const {
  auto it = channels_volume.find(channel);
  return it == channels_volume.end() ? fallback : it->second;
}

// A sound last requested at 0.7 drops to 0 when effects go off and returns to 0.7 when they come
// back.
void GameAudio::RefreshVolume() {
  for (auto& [name, ref] : channels_sfx)
    if (AudioSource* s = ref.Get()) s->volume = RememberedVolume(name, kDefaultSfxVolume) * (is_effect ? 1.0f : 0.0f);
  for (auto& [name, ref] : channels_music)
    if (AudioSource* s = ref.Get())
      s->volume = RememberedVolume(name, kDefaultMusicVolume) * (is_music ? 1.0f : 0.0f);
}

void GameAudio::Music(const std::string& channel, const AudioClipRef& audio, float volume) {
  if (GameAudio* a = Get()) a->PlayMusic(channel, audio, volume, true);
}

void GameAudio::SFX(const std::string& channel, const AudioClipRef& audio, float volume, bool loop) {
  if (GameAudio* a = Get()) a->PlaySFX(channel, audio, volume, true, loop);
}

void GameAudio::Stop(const std::string& channel) {
  if (GameAudio* a = Get()) a->StopMusic(channel);
}

void GameAudio::ClickButton() { PlaySFX("button_click", clickSound, 0.7f, true, false); }
void GameAudio::PlayButton() { PlaySFX("button_play", playSound, 0.7f, true, false); }

void GameAudio::PlayBGMusic() {
  if (musicBG.empty()) return;
  PlayBGMusic(musicBG[Engine::Random::Range(0, static_cast<int>(musicBG.size()))]);
}

// All background tracks share one channel, so a new track replaces the current one instead of
// playing over it.
void GameAudio::PlayBGMusic(const AudioClipRef& clip) { PlayMusic("bg_music", clip, 0.1f, true); }

void GameAudio::Is_Music(bool on) {
  // Changes the running state only; the stored setting is not written here.
  is_music = on;
  RefreshVolume();
}

void GameAudio::Is_Effect(bool on) {
  is_effect = on;
  RefreshVolume();
}

ORVIK_REGISTER_COMPONENT(GameAudio)

}  // namespace Orvik
