/*
 * Owns the OpenAL device and context and lends a pool of voices to AudioSource components. Open
 * closes any earlier device, settles the backend, makes the context and joins the World; Close
 * undoes this and writes out any requested recording. In each frame Render() updates the listener,
 * takes back finished voices and reapplies settings to the rest, and EndOfFrame mixes the frame
 * for a paced loopback. A voice's owner and that source's voice id refer to each other, so they
 * have to change together.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Engine {

namespace {

// Kept outside the AudioSystem object's state because the choice holds for the whole process,
// through every Close and Open.
bool backendFixed = false;
AudioOutput fixedBackend = AudioOutput::Device;

std::filesystem::path ProcessFile(const char* stem, const char* ext) {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  // The process id keeps programs running side by side from overwriting each other's files.
  return dir / (std::string(stem) + "-" + std::to_string(getpid()) + ext);
}

// The wave writer's file name is read from the configuration, which OpenAL Soft loads once;
// so it always writes to this per-process file and Close moves the result where asked.
std::filesystem::path WaveScratch() { return ProcessFile("orvik-audio", ".wav"); }

// OpenAL is right-handed with -Z forward; the world is left-handed with +Z forward.
void ToAl(const Vector3& v, ALfloat out[3]) {
  // Negating z converts between the two systems: forward (0, 0, 1) becomes (0, 0, -1).
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

AudioSystem& AudioSystem::Get() {
  static AudioSystem system;
  return system;
}

bool AudioSystem::SelectBackend(AudioOutput output) {
  if (backendFixed) return fixedBackend == output;
  backendFixed = true;
  fixedBackend = output;
  const auto conf = ProcessFile("orvik-alsoft", ".conf");
  std::ofstream f(conf);
  f << "[general]\n";
  if (output == AudioOutput::Null) f << "drivers = null\n";
  if (output == AudioOutput::WaveFile) f << "drivers = wave\n";
  // Tests measure levels: keep the mix linear and exact.
  f << "output-limiter = false\ndither = false\n";
  f << "[wave]\nfile = " << WaveScratch().string() << "\n";
  // Closing flushes the stream, so the check below also catches errors that show up only on the
  // final write.
  f.close();
  if (!f) {
    Log::Errorf("Audio: cannot write the OpenAL configuration {}", conf.string());
    return true;
  }
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  if (output == AudioOutput::Null) setenv("ALSOFT_DRIVERS", "null", 1);
  if (output == AudioOutput::WaveFile) setenv("ALSOFT_DRIVERS", "wave", 1);
  return true;
}

bool AudioSystem::Open(const AudioOpenOptions& options) {
  // Close still needs the previous options_ to save that session's recording, so it runs before
  // they are replaced.
  Close();
  // Loopback mixes by itself and goes with whatever backend the process has.
  const bool backendOk = options.output == AudioOutput::Loopback ? (backendFixed || SelectBackend(AudioOutput::Device))
                                                                 : SelectBackend(options.output);
  if (!backendOk) {
    Log::Error("Audio: the output backend is fixed by the first device this process opened");
    return false;
  }
  options_ = options;
  ALCdevice* device = nullptr;
  std::vector<ALCint> attrs;
  if (options.output == AudioOutput::Loopback) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) {
      Log::Error("Audio: OpenAL has no loopback device");
      return false;
    }
    device = open(nullptr);
    // Pairs of name and value, ended by 0. Stereo float must match the buffer that Render(int)
    // passes for mixing.
    attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
             ALC_FREQUENCY, options.sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  } else {
    // Removes a leftover file, so that Close cannot copy an earlier session's sound.
    if (options.output == AudioOutput::WaveFile) std::filesystem::remove(WaveScratch());
    device = alcOpenDevice(nullptr);
    attrs = {ALC_FREQUENCY, options.sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  }
  if (!device) {
    Log::Warning("Audio: no output device could be opened; sound is off");
    return false;
  }
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context || !alcMakeContextCurrent(context)) {
    Log::Warning("Audio: OpenAL refused the output format; sound is off");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  device_ = device;
  context_ = context;
  // Reached only when the device and context are ready; from here on, clips treat buffers from
  // earlier devices as stale and make new ones.
  ++generation_;
  ALCint rate = 0;
  // The device may settle on another rate than the one asked for, and the frame counts below
  // depend on the real one.
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  sampleRate_ = rate;
  pacedSeconds_ = 0;
  pacedFrames_ = 0;
  capture_ = WavFile();
  capture_.channels = 2;
  capture_.sampleRate = sampleRate_;
  // Level falls in a straight line between the reference and maximum distances: with 2 and 10, a
  // source 6 away plays at half level.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  if (!inWorld_) {
    order = 50;  // after the game's own render work, before presenting
    World::Get().AddSystem(this);
    inWorld_ = true;
  }
  // Indexed by the enum's value, so the order must match AudioOutput.
  const char* kinds[] = {"device", "null", "wave-file", "loopback"};
  Log::Infof("Audio: {} output at {} Hz", kinds[static_cast<int>(options.output)], sampleRate_);
  return true;
}

void AudioSystem::Close() {
  if (!context_) return;
  // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached to
  // a source. Owners lose their voice id first, so none keeps the id of a deleted source.
  for (auto& v : voices_) {
    if (v.owner) v.owner->SetVoice(0);
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  voices_.clear();
  if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  context_ = nullptr;
  device_ = nullptr;
  if (inWorld_) {
    World::Get().RemoveSystem(this);
    inWorld_ = false;
  }
  if (options_.output == AudioOutput::Loopback && !options_.captureFile.empty()) {
    std::string why;
    if (!capture_.Save(options_.captureFile, &why)) Log::Errorf("Audio: {}", why);
    capture_ = WavFile();
  }
  // Copied only after the device is closed, when the wave writer has finished its file.
  if (options_.output == AudioOutput::WaveFile && !options_.waveFile.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(WaveScratch(), options_.waveFile, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) Log::Errorf("Audio: cannot write {}: {}", options_.waveFile.string(), ec.message());
    std::filesystem::remove(WaveScratch(), ec);
  }
}

WavFile AudioSystem::Render(int frames) {
  WavFile out;
  out.channels = 2;
  out.sampleRate = sampleRate_;
  // A closed system, another output or a count of zero or less gives a WavFile without samples.
  if (!context_ || options_.output != AudioOutput::Loopback || frames <= 0) return out;
  static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  std::vector<float> mix(static_cast<size_t>(frames) * 2);
  render(static_cast<ALCdevice*>(device_), mix.data(), frames);
  out.samples.resize(mix.size());
  // Clamping first keeps loud mixes from overflowing 16 bits: 0.5 becomes 16384, and anything
  // above 1 becomes 32767.
  for (size_t i = 0; i < mix.size(); ++i)
    out.samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

WavFile AudioSystem::RenderWhileStepping(float seconds, float frameDelta) {
  WavFile out;
  out.channels = 2;
  out.sampleRate = sampleRate_;
  double done = 0;
  int64_t framesDone = 0;
  // The small margin avoids an extra, nearly empty step caused by rounding in the sum. frameDelta
  // must be above zero, as it is what moves the loop forward.
  while (done < seconds - 1e-6) {
    const float dt = std::min(frameDelta, static_cast<float>(seconds - done));
    World::Get().Step(dt);
    done += dt;
    // Counts frames from the total time, so rounding does not pile up. At 44100 Hz a step of 1/64
    // s is 689.0625 frames: rounding each step would give 44096 after one second, the total gives
    // 44100.
    const int64_t target = std::llround(done * sampleRate_);
    WavFile part = Render(static_cast<int>(target - framesDone));
    framesDone = target;
    out.samples.insert(out.samples.end(), part.samples.begin(), part.samples.end());
  }
  return out;
}

int AudioSystem::playingVoices() const {
  int n = 0;
  for (auto& v : voices_) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (v.owner && state == AL_PLAYING) ++n;
  }
  return n;
}

void AudioSystem::ReapFinished() {
  for (auto& v : voices_) {
    if (!v.owner) continue;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A paused voice is in neither state, so it stays with its owner. Reaped voices remain in the
    // pool for reuse.
    if (state == AL_STOPPED || state == AL_INITIAL) {
      v.owner->SetVoice(0);
      v.owner = nullptr;
    }
  }
}

bool AudioSystem::StartVoice(AudioSource& source, uint32_t buffer) {
  if (!context_ || !buffer) return false;
  // Gives back the source's own voice first, so a restart never holds two and may reuse the same
  // slot.
  ReleaseVoice(source);
  // Sounds that ended since the last frame free their voices here, before the pool grows or
  // another sound is cut off.
  ReapFinished();
  Voice* slot = nullptr;
  for (auto& v : voices_)
    if (!v.owner) { slot = &v; break; }
  // The pool grows only on demand. Lowering maxVoices later does not remove voices that already
  // exist.
  if (!slot && static_cast<int>(voices_.size()) < std::max(1, maxVoices)) {
    Voice v;
    alGetError();
    alGenSources(1, &v.source);
    // If OpenAL has no more sources to give, the search goes on below as if the pool were full.
    if (alGetError() == AL_NO_ERROR) {
      voices_.push_back(v);
      slot = &voices_.back();
    }
  }
  if (!slot) {
    // Every voice is busy: take the least important (oldest among equals), if it matters less.
    Voice* victim = nullptr;
    // No free slot was found above, so every voice in the pool has an owner here.
    for (auto& v : voices_) {
      if (!victim || v.owner->priority > victim->owner->priority ||
          (v.owner->priority == victim->owner->priority && v.serial < victim->serial))
        victim = &v;
    }
    // With voices at priorities 128, 200 and 200, a new sound at 128 takes the older 200, while a
    // new one at 200 is turned away. The victim is null only when the pool is empty.
    if (!victim || victim->owner->priority <= source.priority) return false;
    alSourceStop(victim->source);
    victim->owner->SetVoice(0);
    victim->owner = nullptr;
    slot = victim;
  }
  slot->owner = &source;
  slot->serial = ++serial_;
  source.SetVoice(slot->source);
  // OpenAL accepts a new buffer only on a source that is not playing or paused.
  alSourceStop(slot->source);
  alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
  // Applied before playing, so the first samples already have the right level and place. It finds
  // the voice through the id set above.
  ApplySettings(source);
  alSourcePlay(slot->source);
  return true;
}

void AudioSystem::ReleaseVoice(AudioSource& source) {
  if (!source.voice()) return;
  for (auto& v : voices_) {
    if (v.owner == &source) {
      if (context_) {
        alSourceStop(v.source);
        // Detaches the buffer, which otherwise could not be deleted when its clip goes away.
        alSourcei(v.source, AL_BUFFER, 0);
      }
      v.owner = nullptr;
    }
  }
  source.SetVoice(0);
}

void AudioSystem::ApplySettings(AudioSource& s) {
  const ALuint id = s.voice();
  if (!id || !context_) return;
  alSourcef(id, AL_GAIN, s.EffectiveVolume());
  // OpenAL needs a pitch above zero: 0.1 at a scale of 0.05 would be 0.005 and is raised to 0.01.
  alSourcef(id, AL_PITCH, std::clamp(s.pitch * (s.scaledPitch ? pitchScale_ : 1.0f), 0.01f, 10.0f));
  alSourcei(id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  // Voices are reused between 2D and positional sources, so both branches set the relative flag,
  // position and roll-off.
  if (s.spatialBlend > 0.0f) {
    ALfloat p[3];
    ToAl(s.transform().position(), p);
    alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(id, AL_POSITION, p);
    const float minD = std::max(0.0f, s.minDistance);
    alSourcef(id, AL_REFERENCE_DISTANCE, minD);
    // Keeps the maximum above the reference distance, since the fade divides by their difference:
    // 5 and 3 become 5 and 5.001.
    alSourcef(id, AL_MAX_DISTANCE, std::max(minD + 1e-3f, s.maxDistance));
    alSourcef(id, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    const ALfloat zero[3] = {0, 0, 0};
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(id, AL_POSITION, zero);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void AudioSystem::SetPitchScale(float scale) {
  // std::clamp would let NaN through, so non-finite values fall back to normal speed; 0 becomes
  // 0.05.
  pitchScale_ = std::isfinite(scale) ? std::clamp(scale, 0.05f, 4.0f) : 1.0f;
}

void AudioSystem::ReleaseBuffer(uint32_t buffer) {
  auto it = std::find(buffers_.begin(), buffers_.end(), buffer);
  // Buffers no longer tracked, such as those Close has deleted, are ignored.
  if (it == buffers_.end()) return;
  buffers_.erase(it);
  if (context_) alDeleteBuffers(1, &buffer);
}

void AudioSystem::UpdateListener() {
  alListenerf(AL_GAIN, std::clamp(AudioListener::volume, 0.0f, 1.0f));
  // The listener's object, else the main camera: the ears follow the view either way.
  const Transform* tp = nullptr;
  if (AudioListener* l = AudioListener::Current()) tp = &l->transform();
  else if (Camera* cam = Camera::main()) tp = &cam->transform();
  // With neither a listener nor a camera, the ears stay where they last were.
  if (!tp) return;
  const Transform& t = *tp;
  ALfloat p[3], orient[6];
  ToAl(t.position(), p);
  // OpenAL takes the orientation as six numbers, forward first and then up.
  ToAl(t.forward(), orient);
  ToAl(t.up(), orient + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, orient);
}

void AudioSystem::EndOfFrame() {
  if (!context_ || options_.output != AudioOutput::Loopback || !options_.paceWithFrames) return;
  // Uses unscaled time, so slow motion in the game does not shorten the mix.
  pacedSeconds_ += Time::unscaledDeltaTime();
  const int64_t target = std::llround(pacedSeconds_ * sampleRate_);
  // Mixed even without a capture file, because a loopback device moves its sounds forward only
  // when it is asked to mix.
  WavFile part = Render(static_cast<int>(target - pacedFrames_));
  pacedFrames_ = target;
  if (!options_.captureFile.empty()) capture_.samples.insert(capture_.samples.end(), part.samples.begin(), part.samples.end());
}

void AudioSystem::Render() {
  if (!context_) return;
  UpdateListener();
  // Finished voices are taken back first, so the loop below does not refresh them.
  ReapFinished();
  for (auto& v : voices_)
    if (v.owner) ApplySettings(*v.owner);
}

}  // namespace Engine
