// soundgen: synthesises every sound effect and the music of the game into WAV files.
//
//   soundgen [--out DIR] [--only NAME] [--pictures DIR] [--list]
//   soundgen --look FILE.wav [--pictures DIR]
//
// Files are 16-bit mono at 22050 Hz, the same bytes on every run. --pictures also writes a
// waveform-and-spectrogram PNG of each file to look at.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Sounds.h"
#include "Spectrogram.h"
#include "engine/audio/WavFile.h"

namespace fs = std::filesystem;

namespace {

Engine::WavFile ToWav(SoundGen::Synth& s) {
  Engine::WavFile w;
  w.sampleRate = s.rate();
  w.channels = 1;
  w.samples.reserve(s.size());
  // Clamping comes first because a value beyond full scale wouldn't fit in 16 bits; 0.5 becomes
  // 16384 and 1.5 becomes 32767.
  for (float v : s.samples()) w.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
  return w;
}

void Report(const std::string& name, const Engine::WavFile& w, const fs::path& pictures) {
  const auto st = SoundGen::Spectrogram::Analyse(w);
  // The byte count is worked out, not read from disk: two bytes a sample plus a 44-byte header, so
  // one second at 22050 Hz gives 44144.
  std::printf("%-16s %6.2f s  peak %5.2f  rms %5.3f  centroid %6.0f Hz  %7zu bytes\n", name.c_str(), st.seconds, st.peak,
              st.rms, st.centroidHz, w.samples.size() * 2 + 44);
  if (!pictures.empty()) {
    std::string why;
    // A failed picture is reported but doesn't change the exit status.
    if (!SoundGen::Spectrogram::WritePng(w, pictures / (name + ".png"), &why)) std::fprintf(stderr, "%s\n", why.c_str());
  }
}

int Usage() {
  std::fprintf(stderr, "usage: soundgen [--out DIR] [--only NAME] [--pictures DIR] [--list]\n"
                       "       soundgen --look FILE.wav [--pictures DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "assets/sounds", pictures;
  std::string only;
  std::vector<fs::path> look;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i onto the option's value, or gives null at the end of the line; the null makes the
    // branch fail, so a trailing --out falls through to Usage.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--list") list = true;
    else if (a == "--out" && (v = next())) out = v;
    else if (a == "--only" && (v = next())) only = v;
    else if (a == "--pictures" && (v = next())) pictures = v;
    else if (a == "--look" && (v = next())) look.push_back(v);
    else return Usage();
  }
  const auto& recipes = SoundGen::Recipes();
  // Listing wins over --look and returns before a directory is made.
  if (list) {
    for (const auto& r : recipes) std::printf("%-16s %s\n", r.name.c_str(), r.what.c_str());
    return 0;
  }
  std::error_code ec;
  if (!pictures.empty()) fs::create_directories(pictures, ec);
  if (!look.empty()) {
    for (const auto& f : look) {
      std::string why;
      auto w = Engine::WavFile::Load(f, &why);
      if (!w) {
        std::fprintf(stderr, "%s\n", why.c_str());
        // An unreadable file is skipped, and the run still ends with status 0.
        continue;
      }
      Report(f.stem().string(), *w, pictures);
    }
    return 0;
  }
  fs::create_directories(out, ec);
  bool found = false;
  for (const auto& r : recipes) {
    // Without --only the name is empty and no recipe is skipped.
    if (!only.empty() && r.name != only) continue;
    found = true;
    SoundGen::Synth s = r.make();
    const Engine::WavFile w = ToWav(s);
    std::string why;
    // Unlike a failed picture, a failed save stops the run, leaving the files already written in
    // place.
    if (!w.Save(out / (r.name + ".wav"), &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 1;
    }
    Report(r.name, w, pictures);
  }
  // When --only matched no recipe nothing was written, which would otherwise look like success.
  if (!found) {
    std::fprintf(stderr, "no sound named %s (see --list)\n", only.c_str());
    return 2;
  }
  return 0;
}
