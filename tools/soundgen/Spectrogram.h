#pragma once
// Pictures of a sound to look at: a waveform strip over a spectrogram (0 Hz at the bottom,
// the Nyquist frequency at the top, loudness as brightness on a decibel scale), and the
// spectral figures soundgen prints for each file.
#include <filesystem>
#include <string>

#include "engine/audio/WavFile.h"

namespace SoundGen {

struct SoundStats {
  double seconds = 0, peak = 0, rms = 0;
  double centroidHz = 0;  // where the spectrum's weight sits: low for booms, high for hiss
};

class Spectrogram {
 public:
  static SoundStats Analyse(const Engine::WavFile& wav);
  static bool WritePng(const Engine::WavFile& wav, const std::filesystem::path& png, std::string* error);
};

}  // namespace SoundGen
