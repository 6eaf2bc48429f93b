#include "RopeSounds.h"

namespace SoundGen {

namespace {
constexpr int kRate = 22050;
}  // namespace

// Fibres pulled tight: a short creak of filtered noise that rises and stops.
Synth RopeTie() {
  Synth s(kRate, 0.35, 401);
  s.Add(0, 0.3, [&s](double t) { return s.Noise() * AttackDecay(t, 0.08, 0.08); }, 0.9f);
  s.BandPass([](double t) { return 500 + 1400 * t; }, 4.0);
  s.Fade(0.005, 0.05);
  s.Normalize(0.6f);
  return s;
}

// A rope parting: a sharp crack and a fraying rustle after it.
Synth RopeSnap() {
  Synth s(kRate, 0.5, 409);
  s.Add(0, 0.05, [&s](double t) { return s.Noise() * Decay(t, 0.008); }, 1.2f);
  s.Add(0.02, 0.4, [&s](double t) { return s.Noise() * AttackDecay(t, 0.01, 0.12); }, 0.4f);
  s.HighPass(300);
  s.Fade(0.001, 0.08);
  s.Normalize(0.8f);
  return s;
}

}  // namespace SoundGen
