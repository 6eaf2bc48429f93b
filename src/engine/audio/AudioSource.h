#pragma once
// A sound player on a scene object. 2D sources (spatialBlend 0) play at the listener, unpanned
// and at full level; positional sources (spatialBlend > 0) fade linearly from minDistance to
// silence at maxDistance and pan with the listener. The final level is
// volume x mixer group volumes x listener volume.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace Engine {

class AudioSource : public Component {
  ORVIK_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;

  AudioClipRef clip;
  AudioMixerGroupRef outputAudioMixerGroup;
  float volume = 1.0f;       // 0..1
  float pitch = 1.0f;        // playback speed, > 0
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // starts when enabled
  // 0 is most important, 256 least; when every voice is busy a new sound takes the voice of
  // the least important playing one, provided that one is strictly less important.
  int priority = 128;
  float spatialBlend = 0.0f;  // 0: 2D, above 0: positional
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  // Follows the audio system's pitch scale (slow motion); music keeps its own pitch.
  bool scaledPitch = true;

  static void DeclareFields(auto& f) {
    f("clip", &AudioSource::clip)("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)(
        "volume", &AudioSource::volume)("pitch", &AudioSource::pitch)("loop", &AudioSource::loop)(
        "mute", &AudioSource::mute)("playOnAwake", &AudioSource::playOnAwake)("priority", &AudioSource::priority)(
        "spatialBlend", &AudioSource::spatialBlend)("minDistance", &AudioSource::minDistance)(
        "maxDistance", &AudioSource::maxDistance)("scaledPitch", &AudioSource::scaledPitch);
  }

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once on this source's settings (restarting the source).
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Playback position in seconds.
  float time() const;

  // The level handed to OpenAL for this source now (before distance roll-off).
  float EffectiveVolume() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // AudioSystem: the voice this source plays on, 0 when none.
  uint32_t voice() const { return voice_; }
  void SetVoice(uint32_t v) { voice_ = v; }
  float oneShotScale() const { return oneShotScale_; }

 private:
  uint32_t voice_ = 0;
  bool paused_ = false;
  float oneShotScale_ = 1.0f;
  AudioClipRef playing_;
  void Start(const AudioClipRef& what);
};

}  // namespace Engine
