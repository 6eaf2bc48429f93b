#pragma once
// RIFF/WAVE files: the clips among the assets, the sound tool's output and the wave-file
// output of headless runs. Samples are kept as 16-bit interleaved PCM whatever the file held.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class WavFile {
 public:
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved, frames x channels

  size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }

  // Accepts PCM 8/16/24/32-bit and 32-bit float, plain or WAVE_FORMAT_EXTENSIBLE. On failure
  // returns nothing and says why in `error`.
  static std::optional<WavFile> Parse(const std::vector<uint8_t>& bytes, std::string* error);
  static std::optional<WavFile> Load(const std::filesystem::path& path, std::string* error);
  // Writes 16-bit PCM.
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

  // Signal measures over the whole file or frames [first, first + count) of one channel
  // (channel -1 mixes all), as fractions of full scale.
  double Rms(size_t first = 0, size_t count = SIZE_MAX, int channel = -1) const;
  double Peak(size_t first = 0, size_t count = SIZE_MAX, int channel = -1) const;
};

}  // namespace Engine
