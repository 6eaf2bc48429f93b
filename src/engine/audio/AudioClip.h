#pragma once
// A sound clip: PCM samples from a WAV file among the assets. The OpenAL buffer is made on
// first play and remade when the output device changes, so clips outlive devices.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/WavFile.h"
#include "engine/core/Fields.h"

namespace Engine {

class AudioClip {
 public:
  AudioClip(std::string name, WavFile data);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // An asset path relative to the asset root ("sounds/click.wav"; ".wav" may be left off).
  // Loaded once and shared; a missing or broken file logs "Audio clip <path>: <why>" and
  // gives null.
  static std::shared_ptr<AudioClip> Load(const std::string& assetPath);
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file);
  static std::shared_ptr<AudioClip> FromWav(std::string name, WavFile data);
  static std::filesystem::path AssetRoot();  // the packaged assets' root (Engine::Assets)
  static void ClearCache();

  const std::string& name() const { return name_; }
  const WavFile& data() const { return data_; }
  float length() const { return static_cast<float>(data_.lengthSeconds()); }
  int frequency() const { return data_.sampleRate; }
  int channels() const { return data_.channels; }

  // The OpenAL buffer for the current device (0 when there is no device).
  uint32_t Buffer();

 private:
  std::string name_;
  WavFile data_;
  uint32_t buffer_ = 0;
  uint64_t bufferDevice_ = 0;  // AudioSystem device generation the buffer belongs to
};

using AudioClipRef = std::shared_ptr<AudioClip>;

// Clip fields read and write as asset paths.
template <>
struct FieldCodec<AudioClipRef> {
  static const char* TypeName() { return "audioclip"; }
  static Json Write(const AudioClipRef& c) { return c ? Json(c->name()) : Json(nullptr); }
  static FieldError Read(const Json& j, AudioClipRef& out, FieldReadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return std::nullopt;
    }
    if (!j.is_string()) return TypeError(j, "null or an asset path");
    out = AudioClip::Load(j.get<std::string>());
    if (!out) return ctx.Where() + ": no audio clip \"" + j.get<std::string>() + "\"";
    return std::nullopt;
  }
};

}  // namespace Engine
