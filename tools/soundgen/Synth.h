#pragma once
// A small offline synthesiser: a mono float buffer at a fixed rate with the building blocks
// the game's effects are made of (oscillators, seeded noise, envelopes, filters, echoes).
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace SoundGen {

constexpr double kPi = 3.14159265358979323846;

class Synth {
 public:
  Synth(int sampleRate, double seconds, uint32_t seed);

  int rate() const { return rate_; }
  size_t size() const { return buf_.size(); }
  std::vector<float>& samples() { return buf_; }
  double seconds() const { return static_cast<double>(buf_.size()) / rate_; }

  // Uniform in [-1, 1) and [0, 1), from the sound's own seed so every run writes the same file.
  float Noise() { return uni_(rng_) * 2.0f - 1.0f; }
  float Random() { return uni_(rng_); }

  // Adds fn(t) x gain over [start, start + length), wrapping past the end when `wrap` (loops).
  void Add(double start, double length, const std::function<float(double t)>& fn, float gain = 1.0f,
           bool wrap = false);
  // Adds another buffer at `start` (seconds).
  void Mix(const std::vector<float>& other, double start, float gain = 1.0f, bool wrap = false);

  // Filters over the whole buffer (cutoff in Hz; as a function of time for sweeps).
  void LowPass(const std::function<double(double t)>& cutoff, double q = 0.707, bool circular = false);
  void HighPass(const std::function<double(double t)>& cutoff, double q = 0.707);
  void BandPass(const std::function<double(double t)>& centre, double q);
  void LowPass(double cutoff, double q = 0.707, bool circular = false) {
    LowPass([cutoff](double) { return cutoff; }, q, circular);
  }
  void HighPass(double cutoff, double q = 0.707) { HighPass([cutoff](double) { return cutoff; }, q); }
  void BandPass(double centre, double q) { BandPass([centre](double) { return centre; }, q); }
  // A few feedback echoes, a cheap room.
  void Echo(double delaySeconds, float feedback, float mix, int taps = 6, bool wrap = false);
  // Soft saturation, for grit.
  void Drive(float amount);
  // Short fades so nothing starts or ends on a click.
  void Fade(double inSeconds, double outSeconds);
  // Makes the end flow into the start: the last `seconds` are blended into the head and cut.
  void MakeLoop(double seconds);
  // Scales to the given peak (fraction of full scale).
  void Normalize(float peak);

 private:
  enum class Mode { Low, High, Band };
  void Filter(Mode mode, const std::function<double(double t)>& freq, double q, bool circular = false);
  int rate_;
  std::vector<float> buf_;
  std::mt19937 rng_;
  std::uniform_real_distribution<float> uni_{0.0f, 1.0f};
};

// Envelope helpers (t in seconds from the start of a part).
float Decay(double t, double seconds);                      // e^(-t / seconds)
float AttackDecay(double t, double attack, double decay);   // linear rise then exponential fall
float Bell(double t, double length);                        // sin^2 hump over length

}  // namespace SoundGen
