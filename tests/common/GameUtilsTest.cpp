/*
 * Checks the arithmetic helpers and the stored settings of GameUtils. The settings test points the
 * store at an emptied temporary directory before the first read, then reloads between saving and
 * reading back. The directory is removed again at the end.
 */
#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "engine/core/Settings.h"

using Orvik::Utils::GameUtils;
using Engine::Vector3;

TEST(GameUtilsTest, PositionOnLine) {
  struct Case {
    Vector3 a, b;
    float z;
    Vector3 expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, -10}, {4, 2, 10}, 0, {2, 1, 0}},      // halfway
      {{1, 2, 5}, {9, 9, 5}, 3, {1, 2, 3}},         // same z: the start point at depth z
      {{0, 0, 0}, {2, 4, 1}, 5, {2, 4, 5}},         // beyond the end: the end point at depth z
      {{0, 0, 0}, {2, 4, 1}, -5, {0, 0, -5}},       // before the start: clamped to the start
  };
  for (auto& c : cases) EXPECT_EQ(GameUtils::GetPositionOnLine(c.a, c.b, c.z), c.expected);
  // Half the mass times the speed squared: 0.5 * 2 * 3 * 3 = 9. Swapped arguments would give 6.
  EXPECT_FLOAT_EQ(GameUtils::KineticEnergyMotion(2, 3), 9);
}

TEST(GameUtilsTest, StoredSettingsReadAbsentIntegersAsTheSentinel) {
  const auto dir = TestSupport::TempPath("orvik-gameutils-test");
  std::filesystem::remove_all(dir);
  Engine::Settings::SetDirectory(dir);
  EXPECT_EQ(GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Music), -99);
  EXPECT_EQ(GameUtils::GetStringLocal("name"), "");
  // Zero is saved here because it must read back as 0, distinct from the -99 of a key that was
  // never written.
  GameUtils::SaveLocal(Orvik::Utils::KeyLocal::Music, 0);
  GameUtils::SaveLocal("name", "doll");
  Engine::Settings::Reload();
  EXPECT_EQ(GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Music), 0);
  EXPECT_EQ(GameUtils::GetStringLocal("name"), "doll");
  std::filesystem::remove_all(dir);
}
