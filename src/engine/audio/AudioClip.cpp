/*
 * Loads WAV data into shared clips and makes their OpenAL buffers on demand. Load goes through a
 * cache keyed by asset path, while LoadFile and FromWav make a new clip on each call. A buffer id
 * counts only together with the device generation it was made under, which both Buffer and the
 * destructor check.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <map>
#include <mutex>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// Weak pointers, so the cache never keeps a clip alive; an expired entry is replaced by the next
// Load of its key.
std::map<std::string, std::weak_ptr<AudioClip>>& Cache() {
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  return cache;
}
}  // namespace

AudioClip::AudioClip(std::string name, WavFile data) : name_(std::move(name)), data_(std::move(data)) {}

AudioClip::~AudioClip() {
  // Closing a device deletes its buffers, and a later device may hand out the same id again, so an
  // id from another generation must not be released.
  if (buffer_ && AudioSystem::Get().deviceGeneration() == bufferDevice_ && AudioSystem::Get().isOpen())
    AudioSystem::Get().ReleaseBuffer(buffer_);
}

std::filesystem::path AudioClip::AssetRoot() { return Assets::Root(); }

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& assetPath) {
  std::string key = assetPath;
  // "sounds/click" and "sounds/click.wav" end up under one key. The comparison is case-sensitive,
  // so "click.WAV" becomes "click.WAV.wav".
  if (key.size() < 4 || key.substr(key.size() - 4) != ".wav") key += ".wav";
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end())
    if (auto clip = it->second.lock()) return clip;
  auto bytes = Assets::ReadAllBytes(key);
  if (!bytes) {
    Log::Errorf("Audio clip {}: no such asset", assetPath);
    return nullptr;
  }
  std::string why;
  auto wav = WavFile::Parse(*bytes, &why);
  if (!wav) {
    Log::Errorf("Audio clip {}: {}", assetPath, why);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(key, std::move(*wav));
  cache[key] = clip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
  std::string why;
  auto wav = WavFile::Load(file, &why);
  if (!wav) {
    Log::Errorf("Audio clip {}: {}", file.string(), why);
    return nullptr;
  }
  return std::make_shared<AudioClip>(file.stem().string(), std::move(*wav));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, WavFile data) {
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

void AudioClip::ClearCache() { Cache().clear(); }

uint32_t AudioClip::Buffer() {
  AudioSystem& sys = AudioSystem::Get();
  if (!sys.isOpen()) return 0;
  if (buffer_ && bufferDevice_ == sys.deviceGeneration()) return buffer_;
  buffer_ = 0;
  if (data_.samples.empty() || (data_.channels != 1 && data_.channels != 2)) {
    Log::Errorf("Audio clip {}: cannot play {} channels", name_, data_.channels);
    return 0;
  }
  ALuint b = 0;
  // Clears any older error, so the check below reports only on these two calls.
  alGetError();
  alGenBuffers(1, &b);
  alBufferData(b, data_.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data_.samples.data(),
               static_cast<ALsizei>(data_.samples.size() * sizeof(int16_t)), data_.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    Log::Errorf("Audio clip {}: OpenAL refused the samples", name_);
    if (b) alDeleteBuffers(1, &b);
    return 0;
  }
  // Tracked buffers are deleted by AudioSystem::Close, even while the clip lives on.
  sys.TrackBuffer(b);
  buffer_ = b;
  bufferDevice_ = sys.deviceGeneration();
  return buffer_;
}

}  // namespace Engine
