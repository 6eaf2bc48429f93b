/*
 * Prints a timeline of one doll standing, falling limp and getting up, for reading by eye: the
 * only check is that the doll spawned. The phases share the same doll, so each starts from the
 * pose the last one left.
 */
#include <cstdio>

#include "RagdollFixture.h"

namespace RagdollTests {

TEST_F(RagdollTest, Explore) {
  RagdollAnimator* r = SpawnDoll(Vector3(0, 1, 0));
  ASSERT_NE(r, nullptr);
  // 12 samples 0.25 s apart cover 3 s; pelvis height is printed beside its animated target to show
  // the gap.
  for (int i = 0; i < 12; ++i) {
    Run(0.25f);
    RigidBody* p = Body(r, HumanBone::Pelvis);
    std::puts(fmt::format("t={:.2f} ready={} pelvis y={:.3f} target={:.3f} v={:.3f} maxv={:.3f} head y={:.3f} state={}", Time::time(),
               r->isReady(), p->position().y, r->AnimatedPosition(0).y, glm::length(p->velocity()), MaxBoneSpeed(r),
               Body(r, HumanBone::Head)->position().y, r->animator() ? r->animator()->currentState() : "-").c_str());
  }
  r->SetFreeFall(true);
  for (int i = 0; i < 16; ++i) {
    Run(0.25f);
    std::puts(fmt::format("ff t={:.2f} pelvis y={:.3f} head y={:.3f} maxv={:.3f} lying={}", Time::time(), PelvisHeight(r),
               Body(r, HumanBone::Head)->position().y, MaxBoneSpeed(r), int(r->CanGetUp())).c_str());
  }
  // Called after 4 s of free fall, whatever the "lying" column last printed; the next 6 s are
  // sampled.
  r->GetUpWithoutTurning(~0u, 1, 0.8f, 4);
  for (int i = 0; i < 24; ++i) {
    Run(0.25f);
    std::puts(fmt::format("gu t={:.2f} pelvis y={:.3f} target={:.3f} head y={:.3f} maxv={:.3f} getting={}", Time::time(), PelvisHeight(r),
               r->AnimatedPosition(0).y, Body(r, HumanBone::Head)->position().y, MaxBoneSpeed(r), r->isGettingUp()).c_str());
  }
}

}  // namespace RagdollTests
