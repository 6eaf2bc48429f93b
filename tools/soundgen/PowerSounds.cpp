#include "PowerSounds.h"

#include <cmath>

namespace SoundGen {

namespace {

constexpr int kRate = 22050;

float Sin(double phase) { return static_cast<float>(std::sin(phase)); }

}  // namespace

// A rising, hollow whoosh with a shimmer: something drawn into a port.
Synth PortalWhoosh() {
  Synth s(kRate, 0.9, 301);
  s.Add(0, 0.9, [&s](double t) { return s.Noise() * AttackDecay(t, 0.35, 0.25); }, 0.8f);
  s.BandPass([](double t) { return 300 + 1800 * t; }, 2.5);
  s.Add(0, 0.9, [](double t) { return Sin(2 * kPi * (500 + 700 * t) * t) * AttackDecay(t, 0.3, 0.2); }, 0.25f);
  s.Fade(0.01, 0.1);
  s.Normalize(0.8f);
  return s;
}

// A rocket's pop high up and a crackling shower of sparks after it.
Synth FireworkBurst() {
  Synth s(kRate, 1.8, 311);
  s.Add(0, 0.4, [&s](double t) { return s.Noise() * Decay(t, 0.05); }, 1.2f);
  s.Add(0, 0.4, [](double t) { return Sin(2 * kPi * (90 - 40 * t) * t) * AttackDecay(t, 0.002, 0.1); }, 0.8f);
  for (int i = 0; i < 40; ++i) {
    const double at = 0.15 + 1.4 * s.Random();
    s.Add(at, 0.03, [&s](double t) { return s.Noise() * Decay(t, 0.006); }, 0.35f);
  }
  s.HighPass(120);
  s.Echo(0.12, 0.3, 0.3);
  s.Fade(0.001, 0.3);
  s.Normalize(0.85f);
  return s;
}

}  // namespace SoundGen
