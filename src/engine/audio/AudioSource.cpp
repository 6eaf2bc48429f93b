/*
 * Plays a clip through a voice borrowed from AudioSystem. Play and PlayOneShot set the one-shot
 * scale and go through Start, while Stop, disabling and destruction give the voice back.
 * AudioSystem can also take the voice away, so voice_ may turn 0 between calls.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Engine {

AudioSource::~AudioSource() { AudioSystem::Get().ReleaseVoice(*this); }

float AudioSource::EffectiveVolume() const {
  if (mute) return 0.0f;
  // Only volume is clamped, so a one-shot scale may raise the level: 0.5 with a scale of 1.5 gives
  // 0.75 before the group.
  float v = std::clamp(volume, 0.0f, 1.0f) * oneShotScale_;
  if (outputAudioMixerGroup) v *= outputAudioMixerGroup->EffectiveVolume();
  return v;
}

void AudioSource::Start(const AudioClipRef& what) {
  paused_ = false;
  if (!what) {
    Stop();
    return;
  }
  AudioSystem& sys = AudioSystem::Get();
  if (!sys.isOpen()) {
    playing_.reset();
    return;
  }
  // Holding the clip keeps its destructor from releasing the buffer that the voice plays.
  playing_ = what;
  if (!sys.StartVoice(*this, what->Buffer())) playing_.reset();
}

void AudioSource::Play() {
  // PlayOneShot leaves its scale behind, so a normal start resets it.
  oneShotScale_ = 1.0f;
  Start(clip);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  oneShotScale_ = std::max(0.0f, volumeScale);
  const bool wasLoop = loop;
  loop = false;
  Start(oneShot);
  loop = wasLoop;
  if (voice_) alSourcei(voice_, AL_LOOPING, AL_FALSE);
}

void AudioSource::Stop() {
  paused_ = false;
  playing_.reset();
  AudioSystem::Get().ReleaseVoice(*this);
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  alSourcePause(voice_);
  paused_ = true;
}

void AudioSource::UnPause() {
  // The voice may have gone to another source during the pause; then there is nothing to resume.
  if (!paused_ || !voice_) return;
  alSourcePlay(voice_);
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  if (!voice_ || !AudioSystem::Get().isOpen()) return false;
  ALint state = 0;
  alGetSourcei(voice_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

float AudioSource::time() const {
  if (!voice_) return 0.0f;
  ALfloat t = 0;
  alGetSourcef(voice_, AL_SEC_OFFSET, &t);
  return t;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

ORVIK_REGISTER_COMPONENT(AudioSource)

}  // namespace Engine
