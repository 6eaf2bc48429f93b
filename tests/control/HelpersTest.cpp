/*
 * Checks the small gameplay helpers for quality choice, identifiers, timed destruction, target
 * following and self-righting by stepping the engine's World by hand. World, Time and
 * QualitySettings are process-wide, so the fixture resets them around each test and the tests
 * never share objects. Most tests create a GameObject, add the component, set its fields and then
 * call World::Step, which advances game time and carries out pending destruction. Ref handles tell
 * whether an object still exists after such a step, where a raw pointer would dangle.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "control/BalanceActionToRotate.h"
#include "common/DelayDestroy.h"
#include "control/FollowTarget.h"
#include "control/GameOptimize.h"
#include "common/UniqueID.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"

using namespace Engine;
using namespace Orvik::Helper;

namespace {

class HelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::Reset();
    Time::timeScale = 1.0f;
  }
  // Undoes what a test body may have changed: ApplyMobile alone alters the quality level, the
  // frame rate and the maximum delta, and would otherwise leak into the next test. Level 2 is the
  // one that goes with QualityDevice::High.
  void TearDown() override {
    World::Get().Reset();
    Time::timeScale = 1.0f;
    Time::maximumDeltaTime = savedMaxDelta_;
    Time::targetFrameRate = -1;
    QualitySettings::SetQualityLevel(2);
  }
  // Steps the world through s seconds of unscaled time; with timeScale 2 the game clock moves
  // twice as far. The 1e-4 margin absorbs float error in the running sum, so 0.4 s at 0.02 gives
  // 20 steps and not a 21st.
  static void Seconds(float s, float step = 0.02f) {
    for (float t = 0; t < s - 1e-4f; t += step) World::Get().Step(step);
  }

 private:
  // Read when gtest constructs the fixture, before SetUp and the test body, so it holds the value
  // from before any change. gtest builds a new fixture for each test.
  float savedMaxDelta_ = Time::maximumDeltaTime;
};

TEST_F(HelpersTest, PhoneQualityFollowsSystemAndGraphicsMemory) {
  struct Case {
    int ram, gpu;
    QualityDevice quality;
    int level;
    std::string message;
  };
  // The weaker figure decides: 16000 MB of RAM still ends up Low with 1900 MB of graphics memory.
  // The other rows sit on the limits: 5999 against 6000 for RAM, and 3999 against 4000 for
  // graphics memory.
  const std::vector<Case> cases = {
      {7000, 3000, QualityDevice::Balance, 1, "balance quality"},
      {16000, 1900, QualityDevice::Low, 0, "low quality"},
      {5999, 8000, QualityDevice::Low, 0, "low quality"},
      {6000, 2000, QualityDevice::Balance, 1, "balance quality"},
      {12000, 3999, QualityDevice::Balance, 1, "balance quality"},
      {8000, 4000, QualityDevice::High, 2, "high quality"},
  };
  auto* o = GameObject::Create("Optimize");
  auto* opt = o->AddComponent<GameOptimize>();
  EXPECT_EQ(GameOptimize::Get(), opt);
  EXPECT_EQ(opt->qualityDevice, QualityDevice::High);  // this is not a phone
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ram) + " MB / " + std::to_string(c.gpu) + " MB");
    // A fresh capture for each case, so a message logged by an earlier one cannot satisfy the
    // checks below.
    LogCapture log;
    opt->ApplyMobile(c.ram, c.gpu);
    EXPECT_EQ(opt->qualityDevice, c.quality);
    EXPECT_EQ(opt->IsLowQuality(), c.quality == QualityDevice::Low);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    EXPECT_TRUE(log.Contains("Total RAM: " + std::to_string(c.ram) + " MB"));
    EXPECT_TRUE(log.Contains("Total Graphic Memory: " + std::to_string(c.gpu) + " MB"));
    EXPECT_TRUE(log.Contains(c.message));
    EXPECT_FLOAT_EQ(Time::maximumDeltaTime, 0.045f);
    EXPECT_EQ(Time::targetFrameRate, 24);
  }
  EXPECT_GT(GameOptimize::SystemMemoryMb(), 0);

  // A phone's own figures: its GPU shares the system memory, so that memory decides.
  const int ram = GameOptimize::SystemMemoryMb();
  LogCapture log;
  opt->ApplyMobile();
  EXPECT_TRUE(log.Contains("Total Graphic Memory: " + std::to_string(ram) + " MB"));
  // The host's memory differs between machines, so the expected quality is computed from the same
  // figure instead of being written down.
  EXPECT_EQ(opt->qualityDevice, GameOptimize::ChooseForMemory(ram, ram).quality);

  auto* second = GameObject::Create("Optimize2");
  second->AddComponent<GameOptimize>();
  // Taken before the step, because the duplicate is destroyed during it and only the Ref can be
  // asked afterwards. The first instance stays the one Get returns.
  Ref<GameObject> secondRef(second);
  World::Get().Step(0.02f);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(GameOptimize::Get(), opt);
}

TEST_F(HelpersTest, IdentifiersAreElevenToSixteenLettersAndDigits) {
  // A fixed seed keeps the draws repeatable, so the coverage checks after the loop do not depend
  // on luck.
  Random::InitState(42);
  const std::string alphabet = UniqueID::kAlphabet;
  std::set<size_t> lengths;
  std::set<char> seen;
  std::set<std::string> ids;
  for (int i = 0; i < 2000; ++i) {
    // The upper bound is exclusive: 17 allows at most 16 characters, and (4, 5) below can only
    // give 4.
    const std::string id = UniqueID::GenerateUniqueID(11, 17);
    ASSERT_GE(id.size(), 11u);
    ASSERT_LE(id.size(), 16u);
    for (char ch : id) ASSERT_NE(alphabet.find(ch), std::string::npos) << id;
    lengths.insert(id.size());
    seen.insert(id.begin(), id.end());
    ids.insert(id);
  }
  EXPECT_EQ(lengths.size(), 6u);                 // every length from 11 to 16 occurs
  EXPECT_EQ(seen.size(), alphabet.size());       // and every character
  EXPECT_EQ(ids.size(), 2000u);
  EXPECT_EQ(UniqueID::GenerateUniqueID(4, 5).size(), 4u);

  auto* o = GameObject::Create("Doll");
  auto* uid = o->AddComponent<UniqueID>();
  uid->GenerateUIDEditor();
  EXPECT_GE(uid->unique_id.size(), 11u);
}

TEST_F(HelpersTest, DelayDestroyRemovesItsObjectAfterGameTime) {
  Time::timeScale = 2.0f;
  auto* o = GameObject::Create("Blood");
  auto* d = o->AddComponent<DelayDestroy>();
  d->delay = 1.0f;
  int fired = 0;
  d->onDestroy.Subscribe([&] { ++fired; });
  Ref<GameObject> ref(o);
  Seconds(0.4f);  // 0.8 game seconds
  EXPECT_TRUE(ref);
  // Seven more steps at double speed add 0.28 game seconds, about 1.08 in total and past the delay
  // of 1.
  Seconds(0.14f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(fired, 1);
}

TEST_F(HelpersTest, CleanAllDestroysTheLiveOnesInStartOrder) {
  std::vector<std::string> order;
  std::vector<Ref<GameObject>> refs;
  // Neither created nor destroyed alphabetically, so the expected order can only come from the
  // start order.
  for (const char* name : {"c", "a", "b", "d"}) {
    auto* o = GameObject::Create(name);
    auto* d = o->AddComponent<DelayDestroy>();
    d->delay = name == std::string("d") ? 0.05f : 100.0f;
    // name is captured by value because the callback runs after the loop variable is gone; order
    // outlives the callbacks used here.
    d->onDestroy.Subscribe([&order, name] { order.push_back(name); });
    refs.emplace_back(o);
    World::Get().Step(0.02f);  // each starts in its own frame
  }
  Seconds(0.1f);  // "d" has gone on its own
  EXPECT_EQ(order, (std::vector<std::string>{"d"}));
  World::Destroy(refs[1].Get());  // "a" is on its way out this frame but still exists
  DelayDestroy::CleanAll();
  EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
  DelayDestroy::CleanAll();  // a second clean-up in the same frame announces nobody again
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(DelayDestroy::registeredCount(), 0u);
  World::Get().Step(0.02f);
  for (auto& r : refs) EXPECT_FALSE(r);
}

TEST_F(HelpersTest, FollowTargetChasesSpeedsUpAndLooks) {
  auto* target = GameObject::Create("Player");
  target->transform().SetPositionAndRotation(Vector3(10, 0, 0), Euler(0, 30, 0));
  auto* self = GameObject::Create("Pet");
  auto* head = GameObject::Create("Head", self);
  auto* f = self->AddComponent<FollowTarget>();
  // Disabled so that World::Step does not also move it; the step below only serves to set
  // deltaTime to 0.02.
  f->SetEnabled(false);  // driven by hand with a known step
  World::Get().Step(0.02f);
  ASSERT_FLOAT_EQ(Time::deltaTime(), 0.02f);

  f->Following();  // no target yet
  EXPECT_EQ(self->transform().position(), Vector3(0));
  f->SetTarget(target);
  f->Following();  // not following yet
  EXPECT_EQ(self->transform().position(), Vector3(0));
  f->StartFollowTarget(2.1f);
  f->isFollowRotate = true;
  f->Following();
  // The step fraction is deltaTime times speed, 0.02 * 2 = 0.04, so 0.4 of the 10 units is
  // covered.
  EXPECT_NEAR(self->transform().position().x, 10 * 0.02f * 2, 1e-5);
  // The absolute value is needed because q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(self->transform().rotation(), Euler(0, 30, 0))), 1, 1e-5);
  EXPECT_FLOAT_EQ(f->speed, 2 + 0.02f * 2);
  f->Following();
  f->Following();
  // Speed grows by 2% a call, after 2.04 to 2.0808 and then 2.1224. The last step overshoots the
  // requested 2.1 and is not clamped back.
  EXPECT_FLOAT_EQ(f->speed, 2.04f + 0.02f * 2.04f + 0.02f * (2.04f + 0.02f * 2.04f));
  f->Following();  // already at or past the target speed: stays
  const float s = f->speed;
  f->Following();
  EXPECT_FLOAT_EQ(f->speed, s);
  f->SetSpeed(100);
  f->Following();  // the step fraction is capped at 1: lands on the target
  EXPECT_NEAR(glm::distance(self->transform().position(), Vector3(10, 0, 0)), 0, 1e-4);
  f->StopFollow();
  EXPECT_FALSE(f->isFollowPosition);

  // Looking: nothing while on top of the target, then a turn toward it.
  f->ObjLookUp = head;
  f->StartLookUpPlayer();
  const Quaternion headBefore = head->transform().rotation();
  f->OnUpdateLookUp();
  EXPECT_EQ(head->transform().rotation(), headBefore);
  target->transform().SetPosition(Vector3(10, 0, 10));
  // Clears the heading taken over while following; the head is a child and would inherit it.
  self->transform().SetRotation(Quaternion(1, 0, 0, 0));
  f->OnUpdateLookUp();
  const Quaternion look = LookRotation(Vector3(0, 0, 1));
  EXPECT_NEAR(std::abs(glm::dot(f->targetRotation, look)), 1, 1e-5);
  for (int i = 0; i < 100; ++i) f->OnUpdateLookUp();
  EXPECT_GT(glm::dot(head->transform().forward(), Vector3(0, 0, 1)), 0.999f);
  f->StopLookUp();
  EXPECT_FALSE(f->isLookUpTarget);
}

TEST_F(HelpersTest, BalanceReturnsUprightKeepingTheHeading) {
  auto* o = GameObject::Create("Boat");
  o->transform().SetRotation(Euler(35, 60, -20));
  auto* b = o->AddComponent<BalanceActionToRotate>();
  b->rotationSpeed = 2;
  World::Get().Step(0.02f);
  // Tilt is the angle between the object's up and world up. The clamp keeps a rounded 1.0000001
  // from turning acos into NaN.
  const float tiltBefore = glm::degrees(std::acos(std::clamp(o->transform().up().y, -1.0f, 1.0f)));
  Seconds(0.1f);
  const float tiltSoon = glm::degrees(std::acos(std::clamp(o->transform().up().y, -1.0f, 1.0f)));
  EXPECT_LT(tiltSoon, tiltBefore);
  EXPECT_GT(tiltSoon, 1.0f);  // a gradual turn, not a snap
  Seconds(5.0f);
  EXPECT_GT(o->transform().up().y, 0.9999f);
  const Vector3 fwd = o->transform().forward();
  // The heading is read back from the tilted pose each frame, so it drifts a little on the way.
  EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), 60, 5);
}

}  // namespace
