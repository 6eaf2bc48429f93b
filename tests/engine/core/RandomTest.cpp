/*
 * Tests that the global random generator can be replayed and that its results stay in range. Draws
 * collects a mixed sequence from several functions, and whole sequences are compared exactly after
 * seeding or restoring the state. The second test samples each shape many times and checks bounds,
 * rough uniformity and degenerate ranges. The generator is shared state, so each test seeds it
 * first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Random.h"

using Engine::Random;

namespace {

// Mixes functions that may use up different amounts of randomness, so a change in how much one of
// them draws shifts everything after it.
std::vector<float> Draws() {
  std::vector<float> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back(Random::value());
    out.push_back(Random::Range(-3.0f, 8.0f));
    out.push_back(static_cast<float>(Random::Range(0, 17)));
    const auto s = Random::insideUnitSphere();
    const auto q = Random::rotation();
    out.insert(out.end(), {s.x, s.y, s.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(Random, SameSeedSameSequence) {
  Random::InitState(7);
  const auto a = Draws();
  Random::InitState(7);
  EXPECT_EQ(Draws(), a);
  Random::InitState(8);
  EXPECT_NE(Draws(), a);

  // A saved state replays from that point.
  Random::InitState(7);
  // Moves past the seed, so the saved state differs from what InitState(7) alone would give.
  Random::value();
  const auto state = Random::GetState();
  const auto b = Draws();
  Random::SetState(state);
  EXPECT_EQ(Draws(), b);

  // Fixed numbers (checked against a separate xoshiro128** reference): the same on every
  // machine and build, or recorded runs stop replaying.
  Random::InitState(12345);
  EXPECT_EQ(Random::NextUInt(), 2314518269u);
  EXPECT_EQ(Random::NextUInt(), 2498321016u);
  EXPECT_EQ(Random::Range(0, 100), 47);
  EXPECT_EQ(Random::value(), 0.94122016f);
}

TEST(Random, RangesAndShapes) {
  Random::InitState(1);
  std::vector<int> seen(6, 0);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const int k = Random::Range(0, 6);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 6);
    seen[k]++;
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    const float f = Random::Range(420.0f, 600.0f);
    ASSERT_GE(f, 420.0f);
    ASSERT_LE(f, 600.0f);
    // The span is 2^32 - 1, too wide for a signed int, so this catches overflow in the range
    // arithmetic. The upper bound stays exclusive.
    const int wide = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
    ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
    ASSERT_LE(glm::length(Random::insideUnitCircle()), 1.0f + 1e-6f);
    ASSERT_NEAR(glm::length(Random::rotation()), 1.0f, 1e-5f);
  }
  // Each of the six values is expected about 3333 times. The seed is fixed, so the outcome is the
  // same on each run.
  for (int n : seen) EXPECT_NEAR(n, 20000 / 6, 300);
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  // An empty or reversed integer range returns its first argument, while a reversed float range
  // still gives a value between the two ends.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
  const float reversed = Random::Range(3.0f, 1.0f);
  EXPECT_GE(reversed, 1.0f);
  EXPECT_LE(reversed, 3.0f);
}

}  // namespace
