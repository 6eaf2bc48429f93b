#include "engine/core/Random.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {

Random::State state = {0, 0, 0, 0};
bool seeded = false;

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void EnsureSeeded() {
  if (!seeded) Random::InitState(0);
}

// 24 random bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.0 itself.
float Unit() { return static_cast<float>(Random::NextUInt() >> 8) * (1.0f / 16777215.0f); }

// Uniform in [-1, 1]: what the rejection samplers draw coordinates from.
float Signed() { return Unit() * 2.0f - 1.0f; }

}  // namespace

void Random::InitState(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix64(x);
  const uint64_t b = SplitMix64(x);
  state = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
           static_cast<uint32_t>(b >> 32)};
  if ((state[0] | state[1] | state[2] | state[3]) == 0) state[0] = 1;
  seeded = true;
}

Random::State Random::GetState() {
  EnsureSeeded();
  return state;
}

void Random::SetState(const State& s) {
  if ((s[0] | s[1] | s[2] | s[3]) == 0) {
    Log::Warning("Random state of all zeros refused");
    return;
  }
  state = s;
  seeded = true;
}

uint32_t Random::NextUInt() {
  EnsureSeeded();
  const uint32_t result = Rotl(state[1] * 5, 7) * 9;
  const uint32_t t = state[1] << 9;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 11);
  return result;
}

float Random::value() { return Unit(); }

float Random::Range(float min, float max) {
  const float v = min + (max - min) * Unit();
  // Rounding may step just past an end; the range is inclusive, never wider.
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-and-reject: unbiased for every span, one draw in the common case.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    const Vector3 p(Signed(), Signed(), Signed());
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 p(Signed(), Signed(), Signed());
    const float lenSq = p.x * p.x + p.y * p.y + p.z * p.z;
    // Points near the centre would amplify rounding when normalised.
    if (lenSq <= 1.0f && lenSq > 1e-4f) return p / std::sqrt(lenSq);
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const Vector2 p(Signed(), Signed());
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

Quaternion Random::rotation() {
  // A point uniform in the 4-ball, pushed out to its surface, is a uniform unit quaternion.
  for (;;) {
    const float w = Signed(), x = Signed(), y = Signed(), z = Signed();
    const float lenSq = w * w + x * x + y * y + z * z;
    if (lenSq <= 1.0f && lenSq > 1e-4f) {
      const float inv = 1.0f / std::sqrt(lenSq);
      return Quaternion(w * inv, x * inv, y * inv, z * inv);
    }
  }
}

}  // namespace Engine
