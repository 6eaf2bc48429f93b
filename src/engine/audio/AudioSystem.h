#pragma once
// The audio service on OpenAL Soft: owns the device and context, a pool of voices (OpenAL
// sources) that AudioSource components borrow while they play, and once per frame moves the
// listener to the current AudioListener and refreshes every playing source's level and place.
//
// Outputs: the system's sound device; OpenAL Soft's null output or its wave-file writer for
// headless runs (no device needed); or a loopback device that mixes only when asked
// (Render), which tests use to hear exactly a known stretch of game time.
//
// OpenAL Soft reads its configuration once per process, at its first call, so the backend
// for Device/Null/WaveFile is fixed by the first Open (or SelectBackend). Loopback works
// whatever was chosen.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/core/World.h"

namespace Engine {

class AudioSource;

enum class AudioOutput { Device, Null, WaveFile, Loopback };

struct AudioOpenOptions {
  AudioOutput output = AudioOutput::Device;
  std::filesystem::path waveFile;  // WaveFile: where the mix is written (complete on Close)
  int sampleRate = 44100;          // Loopback and WaveFile
  // Loopback: mix each frame's real step at the end of the frame, so sounds start, end and
  // move in step with the frame clock (deterministic headless runs)...
  bool paceWithFrames = false;
  // ...and keep that mix, written here (16-bit stereo WAV) on Close.
  std::filesystem::path captureFile;
};

class AudioSystem : public WorldSystem {
 public:
  static AudioSystem& Get();

  // Fixes the process's OpenAL backend (writes a private OpenAL Soft configuration and points
  // ALSOFT_CONF at it). Only the first call counts; false when a different backend was fixed.
  static bool SelectBackend(AudioOutput output);

  // Opens the output and joins the world's frame. False (with a logged reason) when no device
  // could be opened: then sources stay silent and report not playing.
  bool Open(const AudioOpenOptions& options);
  void Close();
  bool isOpen() const { return context_ != nullptr; }
  AudioOutput output() const { return options_.output; }
  int sampleRate() const { return sampleRate_; }
  // Bumped by every Open, so clips know when their buffers belong to an old device.
  uint64_t deviceGeneration() const { return generation_; }

  // Loopback only: mixes the next `frames` frames (stereo) and returns them.
  WavFile Render(int frames);
  // Loopback only: mixes `seconds` of audio while stepping the world in steps of `frameDelta`
  // seconds, so sources that end or move do so in step with the game. Returns the mix.
  WavFile RenderWhileStepping(float seconds, float frameDelta);

  int maxVoices = 32;
  // A factor on every playing source's pitch (those with scaledPitch), applied from the next
  // refresh on: the game slows its sounds with its clock. Kept within 0.05..4.
  void SetPitchScale(float scale);
  float pitchScale() const { return pitchScale_; }
  int playingVoices() const;

  // AudioSource's side.
  bool StartVoice(AudioSource& source, uint32_t buffer);
  void ReleaseVoice(AudioSource& source);
  void ApplySettings(AudioSource& source);
  void ReleaseBuffer(uint32_t buffer);
  void TrackBuffer(uint32_t buffer) { buffers_.push_back(buffer); }

  void Render() override;  // the world's render hook: listener and source refresh
  void EndOfFrame() override;  // paced loopback: mixes the frame's step

 private:
  struct Voice {
    uint32_t source = 0;
    AudioSource* owner = nullptr;
    uint64_t serial = 0;  // start order, to pick the oldest among equals
  };

  void UpdateListener();
  void ReapFinished();

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  AudioOpenOptions options_;
  int sampleRate_ = 0;
  uint64_t generation_ = 0;
  uint64_t serial_ = 0;
  std::vector<Voice> voices_;
  std::vector<uint32_t> buffers_;
  bool inWorld_ = false;
  float pitchScale_ = 1.0f;
  double pacedSeconds_ = 0;
  int64_t pacedFrames_ = 0;
  WavFile capture_;
};

}  // namespace Engine
