// Limb contact reporters, the event target's receiver, foot bones added later, and the
// template's declared fields.
#include <any>

#include "RagdollFixture.h"

#include "engine/core/Fields.h"
#include "engine/ragdoll/RagdollEventReceiver.h"

namespace RagdollTests {

namespace {

// Keeps the limb callbacks in the order they arrive, so a test can look at the first one or
// compare counts before and after a phase. It is a component because the animator is given a game
// object as its event target.
class Receiver : public Component, public RagdollEventReceiver {
 public:
  std::vector<std::string> begins, ends;
  std::vector<std::string> otherOnBegin;
  bool hipsSeen = false;
  int explosions = 0;
  std::any lastDamage;
  void RagdAnim_LimbContactBegin(LimbContactReporter& limb) override {
    begins.push_back(limb.gameObject()->name());
    // A failed ASSERT leaves only this callback, not the test. It guards the read of the latest
    // contact below.
    ASSERT_TRUE(limb.hasContact());
    otherOnBegin.push_back(limb.latestContact().gameObject ? limb.latestContact().gameObject->name() : "?");
    hipsSeen = hipsSeen || limb.isHips();
    EXPECT_EQ(limb.body(), limb.gameObject()->GetComponent<RigidBody>());
  }
  void RagdAnim_LimbContactEnd(LimbContactReporter& limb) override { ends.push_back(limb.gameObject()->name()); }
  void RagdAnim_OnReciveDamageExplosive(LimbContactReporter&, const std::any& damage, float, float) override {
    ++explosions;
    lastDamage = damage;
  }
};

}  // namespace

TEST_F(RagdollTest, LimbContactsReachTheEventTargetAndOnlyInFreeFallWhenAsked) {
  for (bool onlyFalling : {false, true}) {
    SCOPED_TRACE(onlyFalling ? "only in free fall" : "always");
    // The fixture has already set up once; doing it again per pass gives the second pass a fresh
    // world, with no doll, receiver or contacts from the first.
    TearDown();
    SetUp();
    RagdollAnimator* r = SpawnDoll(Vector3(0, 0.3f, 0));
    ASSERT_NE(r, nullptr);
    GameObject* target = GameObject::Create("Brain");
    auto* rec = target->AddComponent<Receiver>();
    // Set before the first step, because the landing contacts checked below come within the next
    // second.
    r->eventTarget = Ref<GameObject>(target);
    r->reportOnlyInFreeFall = onlyFalling;
    Run(1.0f);  // lands on its feet
    if (onlyFalling) {
      EXPECT_TRUE(rec->begins.empty());
    } else {
      ASSERT_FALSE(rec->begins.empty());
      EXPECT_TRUE(std::find(rec->begins.begin(), rec->begins.end(), "Foot_L") != rec->begins.end());
      EXPECT_EQ(rec->otherOnBegin.front(), "Floor");
    }
    r->SetFreeFall(true);
    Run(3.0f);
    // In the "always" pass the landing has already filled this list, so the check matters for the
    // other pass, where it was empty until now.
    EXPECT_FALSE(rec->begins.empty()) << "lying down touches the floor";
    EXPECT_TRUE(rec->hipsSeen);
    // Walking the feet off the floor again ends contacts.
    const size_t endsBefore = rec->ends.size();
    // Getting up also ends free fall, so with reportOnlyInFreeFall set the feet and body leave the
    // floor unreported.
    r->GetUpWithoutTurning(~0u, 1, 0.8f, 4);
    Run(5.0f);
    // The list only grows: equal sizes mean no end was reported, which must hold when onlyFalling
    // is true and fail when it is false.
    EXPECT_EQ(onlyFalling, rec->ends.size() == endsBefore)
        << "contacts that end while getting up are reported only when always";
    // Explosions reach the receiver with the caller's damage record.
    const RagdollBone* chest = r->FindBone(int(HumanBone::Chest));
    // Back in free fall, so both passes send the explosion in the same state.
    r->SetFreeFall(true);
    chest->reporter->ReportExplosion(std::any(42), 1.0f, 0.5f);
    EXPECT_EQ(rec->explosions, 1);
    EXPECT_EQ(std::any_cast<int>(rec->lastDamage), 42);
  }
}

TEST_F(RagdollTest, FootBonesRegisterLaterWhenTheDollHasNone) {
  RagdollAnimator* r = SpawnDoll();
  ASSERT_NE(r, nullptr);
  r->includeFeet = false;  // before its first step: set up without feet
  Run(0.5f);
  ASSERT_TRUE(r->isReady());
  EXPECT_EQ(r->leftFoot(), nullptr);
  // Looked up by path in the hierarchy, since the foot object exists even though the animator has
  // not taken it as a bone.
  GameObject* foot = r->gameObject()->Find("Pelvis/UpperLeg_L/LowerLeg_L/Foot_L");
  ASSERT_NE(foot, nullptr);
  EXPECT_EQ(foot->GetComponent<LimbContactReporter>(), nullptr);
  EXPECT_TRUE(r->RegisterFootBone(true, foot));
  ASSERT_NE(r->leftFoot(), nullptr);
  EXPECT_EQ(r->leftFoot()->object.Get(), foot);
  // The same 12 as for a doll set up with its feet from the start.
  EXPECT_EQ(r->chain().size(), 12u) << "feet are not part of the chain";
  // Capturing starts after the successful registration, so the message can only come from the
  // repeated one.
  LogCapture log;
  EXPECT_FALSE(r->RegisterFootBone(true, foot));
  EXPECT_TRUE(log.ContainsSubstring("already has a left foot"));
  Run(2.0f);
  EXPECT_NEAR(PelvisHeight(r), r->AnimatedPosition(0).y, 0.1f);
}

TEST_F(RagdollTest, DollWithoutPelvisIsReportedAndLeftAlone) {
  GameObject* o = GameObject::Create("Broken");
  // Opened before the component is added, to catch the message whether it comes on adding or in
  // the first step.
  LogCapture log;
  auto* r = o->AddComponent<RagdollAnimator>();
  Run(0.1f);
  EXPECT_FALSE(r->isReady());
  EXPECT_TRUE(log.ContainsSubstring("no bone object 'Pelvis'"));
  // Without a set-up body these calls must do nothing, and the queries must answer None and false.
  // The last run shows that no request left behind upsets a later step.
  r->GetUpWithoutTurning(~0u, 1, 1, 4);
  r->SetFreeFall(true);
  EXPECT_EQ(r->CanGetUp(), RagdollLyingPose::None);
  EXPECT_FALSE(r->ProbeGroundBelowHips(~0u));
  Run(0.1f);
}

// The world is never stepped here, so the values are those the template loaded, not ones changed
// by the simulation.
TEST_F(RagdollTest, TemplateFieldsLoadAndDump) {
  GameObject* d = Templates::Instantiate("capsule_doll");
  ASSERT_NE(d, nullptr);
  auto* r = d->GetComponent<RagdollAnimator>();
  const Json fields = WriteFields(FieldsOf<RagdollAnimator>(), r);
  EXPECT_FLOAT_EQ(fields["musclePower"].get<float>(), 0.8f);
  EXPECT_FLOAT_EQ(fields["hipPinSpring"].get<float>(), 10000.0f);
  EXPECT_FALSE(fields["freeFall"].get<bool>());
  FieldReadContext ctx;
  // A true result would mean failure. Only two fields are given, and the whole number 5000 must
  // load into a float.
  ASSERT_FALSE(ReadFields(FieldsOf<RagdollAnimator>(), r, Json{{"freeFall", true}, {"jointSpring", 5000}}, ctx));
  EXPECT_TRUE(r->isFreeFall());
  EXPECT_FLOAT_EQ(r->jointSpring, 5000);
  GameObject* pelvis = d->Find("Pelvis");
  ASSERT_NE(pelvis, nullptr);
  EXPECT_EQ(pelvis->layer(), 8);
}

}  // namespace RagdollTests
