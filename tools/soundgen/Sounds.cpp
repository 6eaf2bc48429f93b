/*
 * Turns short synthesis recipes into finished game sounds and lists them by name in one table. A
 * recipe creates a Synth of fixed length and seed, adds tones and noise layers, shapes the sum and
 * returns it. A layer that needs its own filter is built in a separate Synth and mixed in, because
 * a filter called on the main one would colour whatever is already there. Order matters: where
 * both are used, distortion comes before echo, and Normalize comes last because the earlier steps
 * change the peak. Nothing is synthesised until a caller runs an entry's make.
 */
#include "Sounds.h"

#include "FirearmSounds.h"
#include "PowerSounds.h"
#include "RopeSounds.h"

#include <algorithm>
#include <cmath>

namespace SoundGen {

namespace {

// Every Synth here uses this rate, since samples are mixed one for one and some recipes index
// another Synth's samples with t * kRate. Partials must stay below half of it, 11025 Hz, or they
// fold back to wrong pitches.
constexpr int kRate = 22050;

float Sin(double phase) { return static_cast<float>(std::sin(phase)); }
// Phase of an exponential sweep from f0 to f1 over `length` seconds (constant after it).
double Sweep(double t, double f0, double f1, double length) {
  // The phase is the integral of the gliding frequency, in radians; multiplying the current
  // frequency by t would bend the pitch wrongly. f0 and f1 must be positive and different, because
  // k divides below.
  const double k = std::log(f1 / f0);
  const double u = std::min(t, length) / length;
  double phase = 2 * kPi * f0 * length / k * (std::exp(k * u) - 1.0);
  // Past the glide the phase grows at f1 from where it stopped, so there is no jump. For 120 to 45
  // Hz over 0.15 s the glide covers about 11.5 cycles, then 45 more per second.
  if (t > length) phase += 2 * kPi * f1 * (t - length);
  return phase;
}
// Equal-tempered pitch with A4 (69) at 440 Hz; 12 steps double it, so 84 gives about 1046.5 Hz.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A filtered noise layer: made apart so its filter does not touch the rest of the sound.
std::vector<float> NoiseLayer(double seconds, uint32_t seed, const std::function<float(double)>& env,
                              const std::function<void(Synth&)>& shape) {
  // The envelope is applied before `shape`, so the filter works on noise that already fades. An
  // empty `shape` leaves the noise at full bandwidth, which the gun and blast recipes use for
  // their initial crack.
  Synth s(kRate, seconds, seed);
  s.Add(0, seconds, [&](double t) { return s.Noise() * env(t); });
  shape(s);
  return s.samples();
}

// Brown noise (integrated white noise), the rumble under fire, explosions and thunder.
std::vector<float> Brown(double seconds, uint32_t seed) {
  Synth s(kRate, seconds, seed);
  float acc = 0;
  s.Add(0, seconds, [&](double) {
    // A leaky sum: the 0.985 pulls acc back towards zero so it cannot drift away. A constant input
    // of 1 would settle at 0.15 / 0.015 = 10. As acc carries over between calls, the samples must
    // be visited once each, in time order.
    acc = 0.985f * acc + 0.15f * s.Noise();
    return acc;
  });
  return s.samples();
}

// Short pops scattered over [start, start + span), `perSecond` on average.
void Crackle(Synth& s, double start, double span, double perSecond, float gain, double decay) {
  // The count is fixed and rounded down: 0.9 s at 25 per second gives 22 pops. Only their times
  // and levels are random.
  const int n = static_cast<int>(span * perSecond);
  for (int i = 0; i < n; ++i) {
    const double at = start + s.Random() * span;
    const float g = gain * (0.3f + 0.7f * s.Random());
    // A pop lasts six decay times and may run past the span, so callers leave room: in FlameLoop
    // the last can end at 2.4 + 0.012 s, inside its 2.5 s.
    s.Add(at, decay * 6, [&s, decay](double t) { return s.Noise() * Decay(t, decay); }, g);
  }
}

// Two partials an octave apart, the upper one dying twice as fast, with a 20 ms tick of high noise
// for the contact.
Synth ButtonClick() {
  Synth s(kRate, 0.06, 11);
  s.Add(0, 0.06, [](double t) {
    return 0.8f * Sin(2 * kPi * 1800 * t) * Decay(t, 0.008) + 0.3f * Sin(2 * kPi * 3600 * t) * Decay(t, 0.004);
  });
  s.Mix(NoiseLayer(0.02, 12, [](double t) { return Decay(t, 0.002); }, [](Synth& n) { n.HighPass(2500); }), 0, 0.6f);
  s.Fade(0.0005, 0.01);
  s.Normalize(0.6f);
  return s;
}

Synth ButtonPlay() {
  Synth s(kRate, 0.6, 21);
  const double notes[] = {Note(84), Note(88), Note(91)};  // C6 E6 G6, rising
  for (int i = 0; i < 3; ++i) {
    // Copied per note so that each lambda captures its own pitch. The notes start 70 ms apart but
    // ring for 0.5 s, so they overlap into a chord.
    const double f = notes[i];
    s.Add(0.07 * i, 0.5, [f](double t) {
      const float env = AttackDecay(t, 0.004, 0.13);
      return env * (Sin(2 * kPi * f * t) + 0.3f * Sin(4 * kPi * f * t) + 0.08f * Sin(6 * kPi * f * t));
    }, 0.6f);
  }
  s.Echo(0.08, 0.4, 0.25);
  s.Fade(0.001, 0.05);
  s.Normalize(0.7f);
  return s;
}

// A falling thump gives the weight, dull noise the body and a faint 50 ms band of brighter noise
// the slap. Drive follows the mixing so that the three distort together as one hit.
Synth DollHit() {
  Synth s(kRate, 0.3, 31);
  s.Add(0, 0.3, [](double t) { return Sin(Sweep(t, 120, 45, 0.15)) * AttackDecay(t, 0.002, 0.06); });
  s.Mix(NoiseLayer(0.3, 32, [](double t) { return Decay(t, 0.03); }, [](Synth& n) { n.LowPass(900); }), 0, 1.2f);
  s.Mix(NoiseLayer(0.05, 33, [](double t) { return Decay(t, 0.006); }, [](Synth& n) { n.BandPass(2500, 1.0); }), 0, 0.3f);
  s.Drive(2.0f);
  s.Fade(0.0005, 0.03);
  s.Normalize(0.85f);
  return s;
}

Synth DollDrop() {
  Synth s(kRate, 0.6, 41);
  const double at[] = {0.0, 0.14, 0.25};
  const float gain[] = {1.0f, 0.45f, 0.2f};
  for (int i = 0; i < 3; ++i) {
    // One thump per landing, with gaps shrinking from 0.14 to 0.11 s and levels falling to 0.2, as
    // a body settles. The last ends at 0.25 + 0.3 = 0.55 s, within the 0.6 s buffer.
    s.Add(at[i], 0.3, [](double t) { return Sin(Sweep(t, 85, 40, 0.15)) * AttackDecay(t, 0.003, 0.07); }, gain[i]);
    s.Mix(NoiseLayer(0.25, 42 + i, [](double t) { return Decay(t, 0.04); }, [](Synth& n) { n.LowPass(500); }),
          at[i], gain[i] * 1.5f);
  }
  s.Mix(NoiseLayer(0.35, 49, [](double t) { return Bell(t, 0.3); }, [](Synth& n) { n.BandPass(1500, 0.8); }), 0.02,
        0.08f);
  s.Fade(0.001, 0.05);
  s.Normalize(0.8f);
  return s;
}

Synth BladeSwing() {
  Synth s(kRate, 0.4, 51);
  s.Add(0, 0.36, [&s](double t) { return s.Noise() * Bell(t, 0.36); });
  // The moving band makes the whoosh: its centre climbs from 500 Hz, to 3100 Hz where Bell reaches
  // 1, and falls back. It can filter `s` directly because the noise is the only layer.
  s.BandPass([](double t) { return 500 + 2600 * Bell(t - 0.02, 0.3); }, 3.0);
  s.Fade(0.001, 0.03);
  s.Normalize(0.7f);
  return s;
}

Synth PickUp() {
  Synth s(kRate, 0.15, 61);
  s.Add(0, 0.15, [](double t) {
    // Both partials use one phase, so the second stays exactly an octave above the first
    // throughout the glide. The pitch reaches 1100 Hz at 0.1 s and holds for the last 0.05 s.
    const double ph = Sweep(t, 350, 1100, 0.1);
    return AttackDecay(t, 0.004, 0.04) * (Sin(ph) + 0.2f * Sin(2 * ph));
  });
  s.Fade(0.0005, 0.02);
  s.Normalize(0.6f);
  return s;
}

// Three layers start together: an unfiltered crack, a duller and longer body, and a thump falling
// from 130 to 40 Hz. Shotgun is built the same way with longer decays and a lower thump.
Synth Gunshot() {
  Synth s(kRate, 0.6, 71);
  s.Mix(NoiseLayer(0.1, 72, [](double t) { return Decay(t, 0.01); }, [](Synth&) {}), 0, 1.0f);
  s.Mix(NoiseLayer(0.4, 73, [](double t) { return Decay(t, 0.06); }, [](Synth& n) { n.LowPass(1200); }), 0, 1.4f);
  s.Add(0, 0.5, [](double t) { return Sin(Sweep(t, 130, 40, 0.2)) * AttackDecay(t, 0.001, 0.08); }, 0.9f);
  s.Drive(3.0f);
  s.Echo(0.05, 0.35, 0.25);
  s.Fade(0.0003, 0.1);
  s.Normalize(0.9f);
  return s;
}

Synth Shotgun() {
  Synth s(kRate, 1.0, 81);
  s.Mix(NoiseLayer(0.15, 82, [](double t) { return Decay(t, 0.02); }, [](Synth&) {}), 0, 1.0f);
  s.Mix(NoiseLayer(0.6, 83, [](double t) { return Decay(t, 0.12); }, [](Synth& n) { n.LowPass(900); }), 0, 1.8f);
  s.Add(0, 0.7, [](double t) { return Sin(Sweep(t, 95, 33, 0.3)) * AttackDecay(t, 0.001, 0.15); }, 1.0f);
  s.Drive(3.0f);
  s.Echo(0.06, 0.4, 0.3);
  // The pump: back and forward.
  for (double at : {0.56, 0.7}) {
    // Mixed in after Drive and Echo so that the shot's distortion and room tail do not touch the
    // mechanism. Both strokes reuse seed 84 and so sound alike.
    s.Mix(NoiseLayer(0.05, 84, [](double t) { return Decay(t, 0.008); }, [](Synth& n) { n.BandPass(3000, 4); }), at,
          0.5f);
    s.Add(at, 0.06, [](double t) { return Sin(2 * kPi * 1250 * t) * Decay(t, 0.012); }, 0.15f);
  }
  s.Fade(0.0003, 0.05);
  s.Normalize(0.9f);
  return s;
}

Synth FlameLoop() {
  Synth s(kRate, 2.5, 91);
  auto roar = Brown(2.5, 92);
  // The roar gets its own Synth so that the 650 Hz low-pass spares the hiss and crackle. The
  // lambda below reads it back sample by sample, with the index held to the last sample.
  Synth r(kRate, 2.5, 93);
  r.Mix(roar, 0);
  r.LowPass(650);
  s.Add(0, 2.5, [&](double t) {
    const size_t i = std::min(r.size() - 1, static_cast<size_t>(t * kRate));
    // Two slow, unrelated rates make the flicker irregular; the factor stays between 0.5 and 1.0.
    const float wobble = 0.75f + 0.15f * Sin(2 * kPi * 1.6 * t) + 0.1f * Sin(2 * kPi * 3.7 * t + 1.0);
    return r.samples()[i] * wobble;
  }, 2.5f);
  s.Mix(NoiseLayer(2.5, 94, [](double) { return 1.0f; }, [](Synth& n) { n.BandPass(2800, 0.7); }), 0, 0.12f);
  Synth c(kRate, 2.5, 95);
  Crackle(c, 0, 2.4, 28, 0.6f, 0.002);
  c.HighPass(1500);
  s.Mix(c.samples(), 0);
  // MakeLoop stands where one-shot sounds call Fade: fading the ends to silence would leave a dip
  // at each repeat.
  s.MakeLoop(0.5);
  s.Normalize(0.7f);
  return s;
}

Synth AcidSpray() {
  Synth s(kRate, 1.2, 101);
  s.Mix(NoiseLayer(1.2, 102, [](double) { return 1.0f; }, [](Synth& n) { n.HighPass(3500); }), 0, 0.6f);
  s.Mix(NoiseLayer(1.2, 103, [](double) { return 1.0f; }, [](Synth& n) { n.BandPass(1400, 0.6); }), 0, 0.25f);
  // Fizz: many tiny bright bubbles.
  Synth f(kRate, 1.2, 104);
  for (int i = 0; i < 90; ++i) {
    // Each bubble has its own pitch: a draw of 0.5 gives 5250 Hz, and a draw of 1 gives 7000 Hz,
    // still below half the sample rate. The latest ends at 1.12 s, before the 1.2 s buffer does.
    const double at = f.Random() * 1.1, hz = 3500 + 3500 * f.Random();
    f.Add(at, 0.02, [hz](double t) { return Sin(2 * kPi * hz * t) * Decay(t, 0.003); }, 0.3f * f.Random());
  }
  s.Mix(f.samples(), 0);
  s.Fade(0.06, 0.35);
  s.Normalize(0.6f);
  return s;
}

Synth Bow() {
  Synth s(kRate, 0.6, 111);
  // The string: Karplus-Strong pluck at G2.
  const size_t period = static_cast<size_t>(kRate / 98.0);
  std::vector<float> line(period);
  for (float& v : line) v = s.Noise();
  size_t pos = 0;
  s.Add(0, 0.6, [&](double) {
    const float out = line[pos];
    const size_t next = (pos + 1) % period;
    // Averaging neighbours wears away the high harmonics faster than the low ones, so the string
    // mellows as it rings, and 0.994 damps all of them on each pass. `out` is read first because
    // this overwrites the sample.
    line[pos] = 0.994f * 0.5f * (line[pos] + line[next]);
    pos = next;
    return out;
  }, 0.8f);
  s.Mix(NoiseLayer(0.05, 112, [](double t) { return Decay(t, 0.005); }, [](Synth& n) { n.LowPass(2000); }), 0, 0.8f);
  s.Mix(NoiseLayer(0.35, 113, [](double t) { return Bell(t, 0.3); }, [](Synth& n) { n.BandPass(1800, 3); }), 0.04,
        0.35f);
  s.Fade(0.0005, 0.1);
  s.Normalize(0.8f);
  return s;
}

Synth Explosion() {
  Synth s(kRate, 2.5, 121);
  s.Mix(NoiseLayer(0.2, 122, [](double t) { return Decay(t, 0.02); }, [](Synth&) {}), 0, 0.9f);
  // The cutoff falls with time, so the blast opens bright and sinks into a rumble: 3200 Hz at the
  // start, about 1300 Hz after 0.25 s, then towards 200 Hz.
  s.Mix(NoiseLayer(2.0, 123, [](double t) { return AttackDecay(t, 0.005, 0.45); },
                   [](Synth& n) { n.LowPass([](double t) { return 200 + 3000 * std::exp(-t / 0.25); }); }),
        0, 2.2f);
  s.Add(0, 2.0, [](double t) { return Sin(Sweep(t, 60, 25, 1.0)) * AttackDecay(t, 0.005, 0.35); }, 1.1f);
  Synth r(kRate, 2.5, 124);
  r.Mix(Brown(2.5, 125), 0);
  r.LowPass(150);
  s.Add(0, 2.5, [&](double t) { return r.samples()[std::min(r.size() - 1, size_t(t * kRate))] * AttackDecay(t, 0.05, 0.8); },
        2.0f);
  // The debris goes straight into `s` ahead of Drive and Echo, so it is distorted and echoed along
  // with the blast.
  Crackle(s, 0.05, 0.9, 25, 0.25f, 0.003);
  s.Drive(2.5f);
  s.Echo(0.11, 0.4, 0.3);
  s.Fade(0.0003, 0.3);
  s.Normalize(0.95f);
  return s;
}

// The partials, 1200 and 2650 Hz, are not in a whole-number ratio, which makes the tick sound like
// struck wood and not like a musical note.
Synth CountdownTick() {
  Synth s(kRate, 0.1, 131);
  s.Add(0, 0.1, [](double t) {
    return Sin(2 * kPi * 1200 * t) * Decay(t, 0.02) + 0.5f * Sin(2 * kPi * 2650 * t) * Decay(t, 0.01);
  });
  s.Mix(NoiseLayer(0.01, 132, [](double t) { return Decay(t, 0.001); }, [](Synth& n) { n.HighPass(3000); }), 0, 0.4f);
  s.Fade(0.0003, 0.02);
  s.Normalize(0.7f);
  return s;
}

// A heavier blast for barrels and charges: a lower thump, a longer roll and more debris.
Synth ExplosionBig() {
  Synth s(kRate, 3.5, 181);
  s.Mix(NoiseLayer(0.25, 182, [](double t) { return Decay(t, 0.03); }, [](Synth&) {}), 0, 1.0f);
  // Same falling cutoff as in Explosion but lower and slower: 2340 Hz at first, about 950 Hz after
  // 0.35 s, then towards 140 Hz.
  s.Mix(NoiseLayer(3.0, 183, [](double t) { return AttackDecay(t, 0.004, 0.7); },
                   [](Synth& n) { n.LowPass([](double t) { return 140 + 2200 * std::exp(-t / 0.35); }); }),
        0, 2.6f);
  s.Add(0, 2.5, [](double t) { return Sin(Sweep(t, 48, 20, 1.4)) * AttackDecay(t, 0.004, 0.5); }, 1.3f);
  Synth r(kRate, 3.5, 184);
  r.Mix(Brown(3.5, 185), 0);
  r.LowPass(110);
  s.Add(0, 3.5, [&](double t) { return r.samples()[std::min(r.size() - 1, size_t(t * kRate))] * AttackDecay(t, 0.08, 1.1); },
        2.4f);
  // 1.6 * 30 = 48 pops, against 22 in Explosion.
  Crackle(s, 0.1, 1.6, 30, 0.3f, 0.004);
  s.Drive(3.0f);
  s.Echo(0.16, 0.45, 0.35);
  s.Fade(0.0003, 0.5);
  s.Normalize(0.97f);
  return s;
}

// A grenade's fuse: the lever's clink, then a sizzling hiss that lasts past the usual fuse.
Synth GrenadeFuse() {
  Synth s(kRate, 4.0, 191);
  s.Add(0, 0.12, [](double t) {
    return (Sin(2 * kPi * 3100 * t) + 0.6f * Sin(2 * kPi * 4700 * t)) * Decay(t, 0.025);
  }, 0.5f);
  // The hiss starts as the 0.12 s clink ends and swells over 0.15 s. The sine takes 37 radians per
  // second, a flutter of about 6 Hz between 0.6 and 1.0 of full level.
  s.Mix(NoiseLayer(3.8, 192, [](double t) { return std::min(1.0, t / 0.15) * (0.8 + 0.2 * std::sin(t * 37)); },
                   [](Synth& n) { n.BandPass(5200, 0.9); }),
        0.12, 0.35f);
  Crackle(s, 0.2, 3.6, 14, 0.18f, 0.002);
  s.Fade(0.0003, 0.08);
  s.Normalize(0.6f);
  return s;
}

// A timed bomb's countdown: beeps that come faster and faster over eight seconds.
Synth BombBeeps() {
  Synth s(kRate, 8.0, 195);
  double at = 0, gap = 1.0;
  // Stopping at 7.9 leaves room for a whole 0.08 s beep before the 8 s end.
  while (at < 7.9) {
    s.Add(at, 0.08, [](double t) {
      // Level until 0.07 s, then a 10 ms ramp to zero, so the beep does not end in a click.
      return (Sin(2 * kPi * 2000 * t) + 0.3f * Sin(2 * kPi * 4000 * t)) * std::min(1.0, (0.08 - t) / 0.01);
    }, 0.6f);
    at += gap;
    // Gaps run 1.0, 0.86, 0.74 s and so on. The floor of 0.12 s is longer than a beep, so beeps
    // never merge.
    gap = std::max(0.12, gap * 0.86);
  }
  s.Fade(0.0003, 0.02);
  s.Normalize(0.6f);
  return s;
}

Synth ElectricZap() {
  Synth s(kRate, 0.7, 141);
  // A buzzing arc: a saw whose pitch jumps every few milliseconds, switching on and off.
  double phase = 0, hz = 90;
  // No real segment is -1, so the first sample always draws a pitch, and the initial 90 Hz is
  // never heard.
  int segment = -1;
  bool on = true;
  s.Add(0, 0.65, [&](double t) {
    const int seg = static_cast<int>(t / 0.012);
    if (seg != segment) {
      segment = seg;
      hz = 90 * (0.7 + 0.6 * s.Random());
      on = s.Random() > 0.15;
    }
    // Phase is counted in cycles and added up sample by sample, because hz changes every 12 ms and
    // hz * t would make the wave jump. It runs on while the arc is off.
    phase += hz / kRate;
    const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
    const double sq = (std::fmod(phase * 2, 1.0) < 0.5) ? 1.0 : -1.0;
    return on ? static_cast<float>(saw + 0.4 * sq) * Bell(t, 0.65) * 0.5f : 0.0f;
  });
  Synth c(kRate, 0.7, 142);
  Crackle(c, 0, 0.62, 120, 0.9f, 0.0025);
  c.BandPass(4200, 1.2);
  s.Mix(c.samples(), 0);
  s.HighPass(180);
  s.Drive(4.0f);
  s.Fade(0.002, 0.04);
  s.Normalize(0.75f);
  return s;
}

Synth Thunder() {
  Synth s(kRate, 4.0, 151);
  s.Mix(NoiseLayer(0.6, 152, [](double t) { return AttackDecay(t, 0.004, 0.06); }, [](Synth& n) { n.HighPass(700); }),
        0.03, 0.8f);
  Synth r(kRate, 4.0, 153);
  r.Mix(Brown(4.0, 154), 0);
  r.LowPass(260);
  // The rumble rolls: a few swells at random moments on a long decay.
  double swellAt[4];
  // Drawn before the Add below, so that all its samples see the same four moments.
  for (double& a : swellAt) a = 0.2 + s.Random() * 2.2;
  s.Add(0, 4.0, [&](double t) {
    float env = AttackDecay(t, 0.25, 1.3);
    // Swells may overlap and add up. Decay runs on the sound's time, not the swell's, so later
    // ones are weaker. Before its moment a swell is asked for a negative time, so Bell must give
    // zero there.
    for (double a : swellAt) env += 0.6f * Bell(t - a, 0.7) * Decay(t, 2.0);
    return r.samples()[std::min(r.size() - 1, size_t(t * kRate))] * env;
  }, 3.0f);
  s.Mix(NoiseLayer(4.0, 155, [](double t) { return AttackDecay(t, 0.1, 0.7); }, [](Synth& n) { n.BandPass(500, 0.8); }),
        0, 0.35f);
  s.Drive(1.8f);
  s.Echo(0.23, 0.5, 0.35);
  s.Fade(0.001, 0.8);
  s.Normalize(0.9f);
  return s;
}

// Voxels breaking: a cluster of gritty grains over a short thump. `tone` scales the grains'
// pitch, `length` the whole.
Synth Crunch(uint32_t seed, double tone, double length) {
  Synth s(kRate, length, seed);
  const int grains = 16;
  for (int i = 0; i < grains; ++i) {
    // The logarithm crowds grains near the start and thins them out later. With length 0.35, a
    // draw of 0.5 starts at about 0.04 s. The 0.95 keeps the logarithm finite even for a draw of
    // 1, which lands at 0.54 of the length.
    const double at = std::min(length * 0.7, -std::log(1.0 - 0.95 * s.Random()) * length * 0.18);
    const double centre = (700 + 2800 * s.Random()) * tone;
    const double decay = 0.006 + 0.014 * s.Random();
    const float gain = 0.4f + 0.6f * s.Random();
    // Multiplying by 31 keeps the 16 grain seeds of neighbouring sounds apart: 171 uses 5301 to
    // 5316 and 172 starts at 5332.
    s.Mix(NoiseLayer(decay * 6, seed * 31 + i, [decay](double t) { return AttackDecay(t, 0.0008, decay); },
                     [centre](Synth& n) { n.BandPass(centre, 2.5); }),
          at, gain * 1.6f);
  }
  s.Add(0, std::min(0.2, length), [tone](double t) { return Sin(Sweep(t, 150 * tone, 60 * tone, 0.08)) * AttackDecay(t, 0.001, 0.035); },
        0.6f);
  s.Drive(2.0f);
  s.Fade(0.0005, 0.04);
  s.Normalize(0.85f);
  return s;
}

// A calm loop: four bars at 80 beats a minute (C, Am, F, G), soft pads, a plucked arpeggio and a
// round bass. Everything wraps around the end so the loop has no seam.
Synth Music() {
  // A beat is 0.75 s and a bar 3 s, so the loop lasts 12 s.
  const double beat = 60.0 / 80.0, bar = 4 * beat;
  Synth s(kRate, 4 * bar, 161);
  const int chords[4][4] = {{48, 52, 55, 60}, {45, 48, 52, 57}, {41, 45, 48, 53}, {43, 47, 50, 55}};
  for (int b = 0; b < 4; ++b) {
    const double start = b * bar;
    for (int n = 0; n < 4; ++n) {
      const double f = Note(chords[b][n]);
      // A pad outlasts its bar by one second, decaying under the next chord as that fades in. In
      // the last bar this runs to 13 s, and the final `true` wraps the extra second onto the
      // start. The partial at 1.004 is slightly detuned and beats slowly against the first.
      s.Add(start, bar + 1.0, [f, bar](double t) {
        const float env = static_cast<float>(std::min(1.0, t / 0.7) * (t < bar ? 1.0 : std::exp(-(t - bar) / 0.3)));
        return env * (Sin(2 * kPi * f * t) + 0.4f * Sin(2 * kPi * f * 1.004 * t) + 0.15f * Sin(4 * kPi * f * t));
      }, 0.08f, true);
    }
    // Bass on the first and third beat.
    for (int k : {0, 2}) {
      const double f = Note(chords[b][0] - 12);
      s.Add(start + k * beat, 3.5, [f](double t) {
        return AttackDecay(t, 0.02, 0.6) * (Sin(2 * kPi * f * t) + 0.2f * Sin(4 * kPi * f * t));
      }, 0.25f, true);
    }
    // Arpeggio in eighth notes, an octave up.
    const int pattern[8] = {0, 2, 3, 2, 1, 2, 3, 2};
    for (int e = 0; e < 8; ++e) {
      const double f = Note(chords[b][pattern[e]] + 12);
      s.Add(start + e * beat / 2, 1.6, [f](double t) {
        return AttackDecay(t, 0.006, 0.3) * (Sin(2 * kPi * f * t) + 0.25f * Sin(4 * kPi * f * t) + 0.05f * Sin(6 * kPi * f * t));
      }, 0.12f, true);
    }
  }
  s.LowPass(3200, 0.707, true);
  // The delay is 0.5625 s, a dotted eighth, so repeats fall between the arpeggio's notes. The
  // filter and echo wrap as well; otherwise their tails would break the seam.
  s.Echo(beat * 0.75, 0.35, 0.22, 4, true);
  s.Normalize(0.8f);
  return s;
}

// A saw motor at speed: a whining fundamental with its harmonics, the teeth's buzz and air
// noise, as a seamless loop.
Synth SawMotor() {
  Synth s(kRate, 2.0, 201);
  s.Add(0, 2.0, [](double t) {
    const double hz = 180 + 4 * std::sin(2 * kPi * 3 * t);
    double v = 0;
    // Harmonics weighted 1 / k are the first six terms of a sawtooth, giving the whine its edge.
    for (int k = 1; k <= 6; ++k) v += std::sin(2 * kPi * hz * k * t) / k;
    return static_cast<float>(v) * 0.35f;
  });
  s.Mix(NoiseLayer(2.0, 202, [](double t) { return 0.6f + 0.4f * static_cast<float>(std::sin(2 * kPi * 45 * t)); },
                   [](Synth& n) { n.BandPass(2600, 0.9); }),
        0, 0.5f);
  s.Drive(1.5f);
  s.MakeLoop(0.4);
  s.Normalize(0.6f);
  return s;
}

// A hydraulic press stroke: the pump's hiss swelling and a heavy clunk at the bottom.
Synth PressHiss() {
  Synth s(kRate, 1.4, 211);
  s.Mix(NoiseLayer(1.4, 212, [](double t) { return Bell(t, 1.4); }, [](Synth& n) { n.BandPass(1800, 0.7); }), 0, 0.7f);
  s.Add(0, 1.4, [](double t) { return static_cast<float>(std::sin(2 * kPi * 70 * t)) * Bell(t, 1.4) * 0.3f; });
  // The clunk is this thump and the dull noise below; both start at 0.55 s and must be moved
  // together.
  s.Add(0.55, 0.5, [](double t) { return static_cast<float>(std::sin(2 * kPi * 55 * t)) * Decay(t, 0.09); }, 0.9f);
  s.Mix(NoiseLayer(0.2, 213, [](double t) { return Decay(t, 0.03); }, [](Synth& n) { n.LowPass(700); }), 0.55, 0.9f);
  s.Fade(0.02, 0.1);
  s.Normalize(0.7f);
  return s;
}

// A fan running: a low motor hum under a steady rush of air, as a seamless loop.
Synth FanHum() {
  Synth s(kRate, 2.0, 221);
  s.Add(0, 2.0, [](double t) {
    return static_cast<float>(std::sin(2 * kPi * 100 * t) * 0.5 + std::sin(2 * kPi * 200 * t) * 0.2);
  }, 0.5f);
  // The 12 Hz ripple between 0.6 and 1.0 suggests blades passing.
  s.Mix(NoiseLayer(2.0, 222, [](double t) { return 0.8f + 0.2f * static_cast<float>(std::sin(2 * kPi * 12 * t)); },
                   [](Synth& n) { n.LowPass(1200); }),
        0, 0.8f);
  s.MakeLoop(0.4);
  s.Normalize(0.5f);
  return s;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Names must be unique, since each becomes a file name. Crunch takes arguments, so its
// entries wrap it in lambdas.
const std::vector<SoundRecipe>& Recipes() {
  static const std::vector<SoundRecipe> recipes = {
      {"button_click", "a short bright click for interface buttons", ButtonClick},
      {"button_play", "a rising three-note chime for the play button", ButtonPlay},
      {"doll_hit", "a dull body punch", DollHit},
      {"doll_drop", "a limp body landing and settling", DollDrop},
      {"blade_swing", "a whoosh through the air", BladeSwing},
      {"pick_up", "a quick rising blip", PickUp},
      {"gunshot", "a pistol shot with a short room tail", Gunshot},
      {"shotgun", "a heavy blast followed by the pump", Shotgun},
      {"flame_loop", "a seamless roaring, crackling fire loop", FlameLoop},
      {"acid_spray", "a fizzing hiss", AcidSpray},
      {"bow", "a string twang and the arrow's whoosh", Bow},
      {"explosion", "a deep boom with rumble and debris", Explosion},
      {"countdown_tick", "a woodblock tick", CountdownTick},
      {"explosion_big", "a heavy blast with a long roll, for barrels and charges", ExplosionBig},
      {"grenade_fuse", "a lever's clink and a fuse sizzling", GrenadeFuse},
      {"bomb_beeps", "a countdown of beeps coming faster and faster", BombBeeps},
      {"electric_zap", "a buzzing, crackling arc", ElectricZap},
      {"thunder", "a crack and a long rolling rumble", Thunder},
      {"Destruction1", "voxels crunching", [] { return Crunch(171, 1.0, 0.35); }},
      {"Destruction2", "voxels crunching, brighter", [] { return Crunch(172, 1.4, 0.3); }},
      {"Destruction3", "voxels crunching, deeper and longer", [] { return Crunch(173, 0.7, 0.45); }},
      {"Destruction4", "voxels crunching, short and crisp", [] { return Crunch(174, 1.15, 0.25); }},
      {"music_bg", "a calm four-bar background music loop", Music},
      {"saw_motor", "a saw motor's whine and the teeth's buzz, looping", SawMotor},
      {"press_hiss", "a hydraulic stroke: hiss and a heavy clunk", PressHiss},
      {"fan_hum", "a fan's hum and rushing air, looping", FanHum},
      {"rifle_shot", "a short bright rifle shot for bursts", RifleShot},
      {"sniper_shot", "a crack and boom with a long room tail", SniperShot},
      {"gravity_gun", "a charged humming whump", GravityGun},
      {"bounce_shot", "a springy wobbling pop", BounceShot},
      {"yondu_whistle", "a rising two-tone whistle", YonduWhistle},
      {"portal_whoosh", "a rising hollow whoosh with a shimmer", PortalWhoosh},
      {"firework_burst", "a pop high up and a crackling shower of sparks", FireworkBurst},
      {"rope_tie", "a short creak of fibres pulled tight", RopeTie},
      {"rope_snap", "a sharp crack and a fraying rustle", RopeSnap},
  };
  return recipes;
}

}  // namespace SoundGen
