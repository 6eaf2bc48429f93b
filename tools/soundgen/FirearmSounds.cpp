#include "FirearmSounds.h"

#include <cmath>

namespace SoundGen {

namespace {

constexpr int kRate = 22050;

float Sin(double phase) { return static_cast<float>(std::sin(phase)); }

std::vector<float> Noise(double seconds, uint32_t seed, double decay, double lowPass) {
  Synth n(kRate, seconds, seed);
  n.Add(0, seconds, [&n, decay](double t) { return n.Noise() * Decay(t, decay); });
  if (lowPass > 0) n.LowPass(lowPass);
  return n.samples();
}

}  // namespace

// Shorter and brighter than the pistol: a rifle fires in quick bursts.
Synth RifleShot() {
  Synth s(kRate, 0.4, 201);
  s.Mix(Noise(0.08, 202, 0.006, 0), 0, 1.0f);
  s.Mix(Noise(0.3, 203, 0.04, 2200), 0, 1.1f);
  s.Add(0, 0.3, [](double t) { return Sin(2 * kPi * (160 - 200 * t) * t) * AttackDecay(t, 0.001, 0.05); }, 0.7f);
  s.Drive(3.5f);
  s.Echo(0.04, 0.3, 0.2);
  s.Fade(0.0003, 0.08);
  s.Normalize(0.85f);
  return s;
}

// A supersonic crack over a deep boom, and a long tail rolling round the room.
Synth SniperShot() {
  Synth s(kRate, 1.6, 211);
  s.Mix(Noise(0.03, 212, 0.003, 0), 0, 1.3f);
  s.Mix(Noise(0.9, 213, 0.15, 700), 0.005, 2.0f);
  s.Add(0, 0.9, [](double t) { return Sin(2 * kPi * (80 - 30 * t) * t) * AttackDecay(t, 0.002, 0.2); }, 1.1f);
  s.Drive(2.5f);
  s.Echo(0.11, 0.45, 0.35, 8);
  s.Fade(0.0003, 0.4);
  s.Normalize(0.95f);
  return s;
}

// A charged whump: a sweep up through a buzzing hum, with a soft thud at the release.
Synth GravityGun() {
  Synth s(kRate, 0.7, 221);
  s.Add(0, 0.6, [](double t) {
    const double f = 90 + 500 * t;
    return (Sin(2 * kPi * f * t) + 0.4f * Sin(2 * kPi * 3 * f * t)) * AttackDecay(t, 0.05, 0.25);
  }, 0.6f);
  s.Add(0, 0.6, [](double t) { return (std::fmod(t * 120, 1.0) < 0.5 ? 0.3f : -0.3f) * Decay(t, 0.2); }, 0.3f);
  s.Mix(Noise(0.2, 222, 0.04, 400), 0, 1.2f);
  s.LowPass(3000);
  s.Fade(0.002, 0.15);
  s.Normalize(0.75f);
  return s;
}

// A springy pop: a plucked pitch that wobbles down.
Synth BounceShot() {
  Synth s(kRate, 0.45, 231);
  s.Add(0, 0.4, [](double t) {
    const double f = 520 * std::exp(-3.0 * t) + 180;
    return Sin(2 * kPi * f * t + 3 * Sin(2 * kPi * 18 * t)) * AttackDecay(t, 0.002, 0.12);
  }, 0.8f);
  s.Mix(Noise(0.03, 232, 0.004, 3000), 0, 0.5f);
  s.Fade(0.001, 0.08);
  s.Normalize(0.7f);
  return s;
}

// The whistle that sends the returning arrow: a rising two-tone call.
Synth YonduWhistle() {
  Synth s(kRate, 0.8, 241);
  s.Add(0, 0.75, [](double t) {
    const double f = t < 0.3 ? 1200 + 600 * t / 0.3 : 1500 + 900 * (t - 0.3) / 0.45;
    return Sin(2 * kPi * f * t) * Bell(t, 0.75);
  }, 0.6f);
  s.Mix(Noise(0.75, 242, 0.5, 0), 0, 0.04f);
  s.BandPass(1800, 0.8);
  s.Fade(0.01, 0.1);
  s.Normalize(0.6f);
  return s;
}

}  // namespace SoundGen
