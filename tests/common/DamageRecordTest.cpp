#include <gtest/gtest.h>

#include "common/vDamage.h"

using Orvik::Action::vDamage;

// A record copied for each bone keeps the damage but not the delivery: the copy reacts again
// and pushes from wherever its new sender stands.
TEST(DamageRecord, CopyKeepsTheDamageAndDropsTheDelivery) {
  vDamage d(40, true);
  d.damageValuePerSec = 3;
  d.damageType = "flame";
  d.hitPosition = {1, 2, 3};
  d.posSender = {4, 5, 6};
  vDamage copy(d);
  EXPECT_EQ(copy.damageValue, 40);
  EXPECT_EQ(copy.damageValuePerSec, 3);
  EXPECT_EQ(copy.damageType, "flame");
  EXPECT_EQ(copy.hitPosition, Engine::Vector3(1, 2, 3));
  EXPECT_EQ(copy.recoil_id, -1);
  EXPECT_TRUE(copy.hitReaction);
  EXPECT_EQ(copy.posSender, Engine::Vector3(0));
  EXPECT_FALSE(d.hitReaction);
}

TEST(DamageRecord, ReductionKeepsWholePoints) {
  struct Case {
    int value;
    float reduction;
    float expected;
  };
  for (const Case& c : {Case{15, 50, 7}, Case{15, 0, 15}, Case{15, 100, 0}, Case{99, 10, 89}}) {
    vDamage d(c.value);
    d.ReduceDamage(c.reduction);
    EXPECT_EQ(d.damageValue, c.expected) << c.value << " less " << c.reduction << "%";
  }
}
