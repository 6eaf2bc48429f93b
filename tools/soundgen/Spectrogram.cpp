/*
 * Measures a WAV file's level and brightness and draws it as a PNG, waveform above spectrogram.
 * Both paths cut the sound into windows that Spectrum mixes to mono, tapers and passes to Fft.
 * Analyse condenses the results to one average frequency, while WritePng turns each into a column
 * of coloured pixels.
 */
#include "Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace SoundGen {

namespace {

// Must be a power of two for Fft. It also sets the spectrogram's height, one row per bin; at 22050
// Hz a bin spans about 43 Hz.
constexpr int kWindow = 512;

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order, as the in-place passes below need; with 8 values, 1
  // swaps with 4 and 3 with 6. Testing i < j stops a pair being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Magnitudes of the windowed frame starting at `first` (mono mix), kWindow / 2 bins.
std::vector<double> Spectrum(const Engine::WavFile& wav, size_t first) {
  std::vector<std::complex<double>> a(kWindow);
  const size_t frames = wav.frameCount();
  for (int i = 0; i < kWindow; ++i) {
    const size_t f = first + i;
    double v = 0;
    if (f < frames) {
      for (int c = 0; c < wav.channels; ++c) v += wav.samples[f * wav.channels + c];
      v /= wav.channels * 32768.0;
    }
    // Tapers the frame to zero at both ends, so the cut edges do not smear energy across the bins.
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kWindow - 1));
    a[i] = v * hann;
  }
  Fft(a);
  std::vector<double> mag(kWindow / 2);
  for (int i = 0; i < kWindow / 2; ++i) mag[i] = std::abs(a[i]);
  return mag;
}

void Heat(double v, uint8_t* rgb) {
  v = std::clamp(v, 0.0, 1.0);  // black -> blue -> red -> yellow -> white
  const double r = std::clamp(v * 3 - 1, 0.0, 1.0), g = std::clamp(v * 3 - 2, 0.0, 1.0);
  const double b = v < 0.33 ? v * 3 : std::clamp(1.0 - (v - 0.33) * 3, 0.0, 1.0) + g;
  rgb[0] = static_cast<uint8_t>(255 * r);
  rgb[1] = static_cast<uint8_t>(255 * g);
  rgb[2] = static_cast<uint8_t>(255 * std::min(1.0, b));
}

}  // namespace

SoundStats Spectrogram::Analyse(const Engine::WavFile& wav) {
  SoundStats s;
  s.seconds = wav.lengthSeconds();
  s.peak = wav.Peak();
  s.rms = wav.Rms();
  double weighted = 0, total = 0;
  // Only whole windows count, except that a shorter file still gets one, padded with zeros. With
  // 1200 frames, windows start at 0 and 512 and the last 176 frames are skipped.
  for (size_t f = 0; f + kWindow <= wav.frameCount() || f == 0; f += kWindow) {
    const auto mag = Spectrum(wav, f);
    for (size_t i = 1; i < mag.size(); ++i) {
      const double p = mag[i] * mag[i];
      weighted += p * i * wav.sampleRate / kWindow;
      total += p;
    }
    if (wav.frameCount() < kWindow) break;
  }
  s.centroidHz = total > 0 ? weighted / total : 0;
  return s;
}

bool Spectrogram::WritePng(const Engine::WavFile& wav, const std::filesystem::path& png, std::string* error) {
  const int width = static_cast<int>(std::clamp<size_t>(wav.frameCount() / 64, 200, 1200));
  const int waveH = 80, specH = kWindow / 2, height = waveH + specH;
  std::vector<uint8_t> img(static_cast<size_t>(width) * height * 3, 0);
  const size_t frames = wav.frameCount();
  for (int x = 0; x < width; ++x) {
    // Each column covers frames a to b, at least one even when the image is wider than the sound
    // has frames.
    const size_t a = frames * x / width, b = std::max(a + 1, frames * (x + 1) / width);
    const double peak = wav.Peak(a, b - a);
    const int half = static_cast<int>(peak * (waveH / 2 - 2));
    for (int y = waveH / 2 - half; y <= waveH / 2 + half; ++y) {
      uint8_t* p = &img[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = 120; p[1] = 220; p[2] = 120;
    }
    const size_t centre = (a + b) / 2;
    const auto mag = Spectrum(wav, centre > kWindow / 2 ? centre - kWindow / 2 : 0);
    for (int bin = 0; bin < specH; ++bin) {
      // A full-scale sine peaks at 512 / 4 = 128: half goes to the mirrored bin and the taper
      // halves it again. The 1e-9 keeps silence from reaching log of zero.
      const double db = 20 * std::log10(mag[bin] / (kWindow / 4.0) + 1e-9);  // 0 dB: full-scale sine
      const int y = waveH + (specH - 1 - bin);
      Heat((db + 90) / 90, &img[(static_cast<size_t>(y) * width + x) * 3]);
    }
  }
  if (!stbi_write_png(png.c_str(), width, height, 3, img.data(), width * 3)) {
    if (error) *error = "cannot write " + png.string();
    return false;
  }
  return true;
}

}  // namespace SoundGen
