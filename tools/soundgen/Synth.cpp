/*
 * Builds a sound in one mono float buffer: parts are summed into it, then filters, echoes,
 * saturation and fades rewrite it in place. Order of calls matters, since a filter or fade acts on
 * what the buffer holds at that moment and a part added afterwards stays untouched by it. Samples
 * can pass full scale while parts pile up, until Normalize scales them. MakeLoop shortens the
 * buffer, which moves the end that later wrapped parts and fades work from.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace SoundGen {

Synth::Synth(int sampleRate, double seconds, uint32_t seed)
    : rate_(sampleRate), buf_(static_cast<size_t>(seconds * sampleRate), 0.0f), rng_(seed) {}

void Synth::Add(double start, double length, const std::function<float(double)>& fn, float gain, bool wrap) {
  const int64_t first = static_cast<int64_t>(start * rate_);
  const int64_t count = static_cast<int64_t>(length * rate_);
  const int64_t n = static_cast<int64_t>(buf_.size());
  // The last few milliseconds of a part taper off, so a part cut short never clicks.
  const int64_t taper = std::min<int64_t>(count, rate_ / 200);
  for (int64_t i = 0; i < count; ++i) {
    int64_t idx = first + i;
    // The second modulo brings negative positions into range: with n = 100, -5 becomes 95 and 205
    // becomes 5.
    if (wrap) idx = ((idx % n) + n) % n;
    else if (idx < 0 || idx >= n) continue;
    // fn sees time from the start of its part, not of the buffer, and isn't called for samples
    // skipped above.
    float v = gain * fn(static_cast<double>(i) / rate_);
    if (i >= count - taper) v *= static_cast<float>(count - i) / taper;
    buf_[static_cast<size_t>(idx)] += v;
  }
}

void Synth::Mix(const std::vector<float>& other, double start, float gain, bool wrap) {
  const int64_t first = static_cast<int64_t>(start * rate_);
  const int64_t n = static_cast<int64_t>(buf_.size());
  for (size_t i = 0; i < other.size(); ++i) {
    int64_t idx = first + static_cast<int64_t>(i);
    if (wrap) idx = ((idx % n) + n) % n;
    else if (idx < 0 || idx >= n) continue;
    buf_[static_cast<size_t>(idx)] += gain * other[i];
  }
}

// State-variable filter (Chamberlin, two passes per sample for stability at high cutoffs).
void Synth::Filter(Mode mode, const std::function<double(double)>& freq, double q, bool circular) {
  double low = 0, band = 0;
  const double damp = 1.0 / std::max(0.1, q);
  // A loop's filter starts with the state its end leaves, so the seam stays smooth.
  for (int round = circular ? 0 : 1; round < 2; ++round)
  for (size_t i = 0; i < buf_.size(); ++i) {
    // A circular filter runs the whole buffer twice: round 0 just warms up low and band, and round
    // 1 writes.
    const double t = static_cast<double>(i) / rate_;
    const double fc = std::clamp(freq(t), 10.0, rate_ * 0.45);
    // Twice the sample rate appears here because a sample gets two passes; 1000 Hz at rate 22050
    // gives f of about 0.142.
    const double f = 2.0 * std::sin(kPi * fc / (2.0 * rate_));
    double high = 0;
    for (int pass = 0; pass < 2; ++pass) {
      low += f * band;
      high = buf_[i] - low - damp * band;
      band += f * high;
    }
    // Multiplying band by damp cancels the gain that q brings, so the centre frequency keeps
    // roughly its level.
    if (round == 1) buf_[i] = static_cast<float>(mode == Mode::Low ? low : mode == Mode::High ? high : band * damp);
  }
}

void Synth::LowPass(const std::function<double(double)>& c, double q, bool circular) { Filter(Mode::Low, c, q, circular); }
void Synth::HighPass(const std::function<double(double)>& c, double q) { Filter(Mode::High, c, q); }
void Synth::BandPass(const std::function<double(double)>& c, double q) { Filter(Mode::Band, c, q); }

void Synth::Echo(double delaySeconds, float feedback, float mix, int taps, bool wrap) {
  // Taps read this copy; reading buf_ would feed echoes already added back into later ones.
  const std::vector<float> dry = buf_;
  float g = mix;
  for (int k = 1; k <= taps; ++k) {
    // Slightly uneven delays so the echoes blur into a room rather than ring.
    const double d = delaySeconds * k * (1.0 + 0.07 * ((k * 37) % 5 - 2));
    Mix(dry, d, g, wrap);
    g *= feedback;
  }
}

void Synth::Drive(float amount) {
  for (float& s : buf_) s = std::tanh(s * amount) / std::tanh(amount);
}

void Synth::Fade(double inSeconds, double outSeconds) {
  const size_t in = static_cast<size_t>(inSeconds * rate_), out = static_cast<size_t>(outSeconds * rate_);
  for (size_t i = 0; i < in && i < buf_.size(); ++i) buf_[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out && i < buf_.size(); ++i) buf_[buf_.size() - 1 - i] *= static_cast<float>(i) / out;
}

void Synth::MakeLoop(double seconds) {
  const size_t n = static_cast<size_t>(seconds * rate_);
  if (n == 0 || n * 2 > buf_.size()) return;
  const size_t keep = buf_.size() - n;
  for (size_t i = 0; i < n; ++i) {
    const float w = static_cast<float>(i) / n;  // head fades in while the cut tail fades out
    // At i = 0 the result is the sample that used to follow the new last one, so playback runs on
    // across the seam. Ten seconds with a one-second blend leave nine.
    buf_[i] = buf_[i] * w + buf_[keep + i] * (1.0f - w);
  }
  buf_.resize(keep);
}

void Synth::Normalize(float peak) {
  float m = 0;
  for (float s : buf_) m = std::max(m, std::abs(s));
  // A silent buffer has no peak to divide by.
  if (m <= 0) return;
  for (float& s : buf_) s *= peak / m;
}

float Decay(double t, double seconds) { return static_cast<float>(std::exp(-t / seconds)); }

float AttackDecay(double t, double attack, double decay) {
  // Both branches give 1 at t = attack, so the envelope has no jump there.
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

float Bell(double t, double length) {
  if (t < 0 || t > length) return 0.0f;
  const double s = std::sin(kPi * t / length);
  return static_cast<float>(s * s);
}

}  // namespace SoundGen
