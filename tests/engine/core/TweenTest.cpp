#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/TweenSequence.h"
#include "engine/core/World.h"

using Engine::Ease;
using Engine::LoopType;
using Engine::Time;
using Engine::Tween;
using Engine::TweenSequence;
using Engine::World;

namespace {

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Tween::KillAll();
  }
  void TearDown() override {
    Tween::KillAll();
    World::Get().Reset();
  }
  static void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  std::vector<std::string> log;
};

TEST_F(TweenTest, ScaledAndRealTimeUnderTimeScale) {
  struct Case {
    float timeScale;
    float scaledAfterHalfSecond;  // a 1 s linear tween after 0.5 s of real time
  };
  for (const Case c : {Case{1.5f, 0.75f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(c.timeScale);
    World::Get().Reset();
    Time::timeScale = c.timeScale;
    float scaled = -1, real = -1;
    bool realCall = false, gameCall = false, fastCall = false;
    Tween::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
    Tween::DelayedCall(1.0f, [&] { realCall = true; });
    Tween::DelayedCall(1.0f, [&] { gameCall = true; }, false);
    // A one-shot timer of 3 s running at 1.5 times real speed: 2 s of real time.
    Tween::DelayedCall(3.0f, [&] { fastCall = true; }).SetTimeScale(1.5f);

    Frames(5, 0.1f);
    EXPECT_NEAR(scaled, c.scaledAfterHalfSecond, 1e-5f);
    EXPECT_NEAR(real, 0.5f, 1e-5f);
    EXPECT_FALSE(realCall);

    Frames(5, 0.1f);
    EXPECT_TRUE(realCall);
    EXPECT_EQ(gameCall, c.timeScale > 0);
    EXPECT_FLOAT_EQ(real, 1.0f);
    EXPECT_FALSE(fastCall);
    Frames(10, 0.1f);
    EXPECT_TRUE(fastCall);
    Tween::KillAll();
  }
}

// A value tween with update and completion callbacks, then an interval, then a callback: the
// shape of a heading reset. Also a callback at 0 and a joined tween.
TEST_F(TweenTest, SequenceRunsItemsInTimelineOrder) {
  float v = -1;
  auto seq = TweenSequence::Create();
  seq.Append(Tween::Float(0, 1, 0.1f, [&](float x) { v = x; })
                 .SetEase(Ease::Linear)
                 .OnUpdate([&] { log.push_back("update"); })
                 .OnComplete([&] { log.push_back("tween done"); }));
  seq.Join(Tween::DelayedCall(0.05f, [&] { log.push_back("joined done"); }));
  seq.AppendInterval(0.02f);
  seq.AppendCallback([&] { log.push_back("callback"); });
  seq.InsertCallback(0, [&] { log.push_back("at zero"); });
  seq.OnComplete([&] { log.push_back("sequence done"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 0.12f);

  Frames(1, 0.05f);
  // Items at one position run in the order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"update", "joined done", "at zero"}));
  EXPECT_NEAR(v, 0.5f, 1e-5f);
  log.clear();
  Frames(1, 0.05f);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "tween done"}));
  log.clear();
  Frames(1, 0.05f);
  EXPECT_EQ(log, (std::vector<std::string>{"callback", "sequence done"}));
  EXPECT_FALSE(seq.IsActive());

  // The layout is fixed once the sequence plays, and a tween that has played cannot be nested.
  Engine::LogCapture capture;
  auto late = TweenSequence::Create();
  late.AppendInterval(1);
  auto played = Tween::Float(0, 1, 1);
  Frames(1, 0.05f);
  late.AppendCallback([&] { log.push_back("late"); });
  TweenSequence::Create().Append(played);
  EXPECT_EQ(capture.CountLevel(Engine::LogLevel::Warning), 2);
  EXPECT_TRUE(capture.ContainsSubstring("already played"));
  EXPECT_FLOAT_EQ(late.Duration(), 1.0f);
  Frames(30, 0.05f);
  EXPECT_EQ(log.back(), "sequence done");
}

TEST_F(TweenTest, LoopingSequenceReplaysCallbacksEachLoop) {
  int calls = 0;
  auto seq = TweenSequence::Create();
  seq.AppendInterval(0.1f).AppendCallback([&] { ++calls; });
  seq.SetLoops(3);
  Frames(25, 0.01f);
  EXPECT_EQ(calls, 2);
  Frames(10, 0.01f);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, KillStopsCallbacksAndCanComplete) {
  int updates = 0, completes = 0;
  auto t = Tween::Float(0, 1, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completes; });
  Frames(2, 0.1f);
  t.Kill();
  Frames(20, 0.1f);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
  t.Restart();  // a dead handle does nothing
  Frames(2, 0.1f);
  EXPECT_EQ(updates, 2);

  float v = 0;
  auto c = Tween::Float(0, 5, 1, [&](float x) { v = x; }).OnComplete([&] { ++completes; });
  c.Kill(true);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(v, 5.0f);

  // By id and by linked object; destroying the object kills its tweens at once.
  auto* obj = Engine::GameObject::Create("panel");
  Tween::DelayedCall(1, [&] { ++completes; }).SetId("tooltip");
  Tween::DelayedCall(1, [&] { ++completes; }).SetId("tooltip");
  auto linked = Tween::DelayedCall(1, [&] { ++completes; }).SetLink(obj);
  auto linked2 = Tween::DelayedCall(1, [&] { ++completes; }).SetLink(obj);
  auto other = Tween::DelayedCall(1, [&] { ++completes; }, false);
  EXPECT_EQ(Tween::KillById("tooltip"), 2);
  EXPECT_EQ(Tween::KillByTarget(obj), 2);
  auto afterKill = Tween::DelayedCall(1, [&] { ++completes; }).SetLink(obj);
  World::Destroy(obj);
  Frames(1, 0.1f);
  EXPECT_FALSE(afterKill.IsActive());
  EXPECT_TRUE(other.IsActive());
  Frames(20, 0.1f);
  EXPECT_EQ(completes, 2);  // the Kill(true) above and `other`
}

// A callback that holds its own tween's handle (here: to kill it) must not keep the tween and
// its captures alive once the tween is dead.
TEST_F(TweenTest, DeadTweensReleaseTheirCallbacks) {
  auto captured = std::make_shared<int>(0);
  auto self = std::make_shared<Tween>();
  *self = Tween::Float(0, 1, 1).OnUpdate([self, captured] {
    if (++*captured == 2) self->Kill();  // killed from inside its own callback
  });
  auto finished = Tween::DelayedCall(0.1f, [captured] {});
  auto seq = TweenSequence::Create();
  seq.AppendCallback([captured] {});
  std::weak_ptr<Tween> watch = self;
  self.reset();
  EXPECT_EQ(captured.use_count(), 4);
  Frames(5, 0.1f);
  EXPECT_EQ(*captured, 2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_FALSE(finished.IsActive());
}

// A sliding panel: one tween, not auto-killed, replayed to new end values and backwards.
TEST_F(TweenTest, ReplayableSlideTween) {
  float pos = 0;
  auto slide = Tween::To([&] { return pos; }, [&](float x) { pos = x; }, 10, 1)
                   .SetEase(Ease::Linear)
                   .SetAutoKill(false);
  Frames(12, 0.1f);
  EXPECT_FLOAT_EQ(pos, 10.0f);
  EXPECT_TRUE(slide.IsComplete());
  EXPECT_TRUE(slide.IsActive());

  slide.PlayBackwards();
  Frames(5, 0.1f);
  EXPECT_NEAR(pos, 5.0f, 1e-4f);
  Frames(10, 0.1f);
  EXPECT_FLOAT_EQ(pos, 0.0f);
  EXPECT_FALSE(slide.IsPlaying());
  EXPECT_TRUE(slide.IsActive());

  // Restart replays from the start value.
  slide.PlayForward();
  Frames(5, 0.1f);
  EXPECT_NEAR(pos, 5.0f, 1e-4f);
  slide.Restart();
  EXPECT_FLOAT_EQ(pos, 0.0f);
  Frames(3, 0.1f);
  EXPECT_NEAR(pos, 3.0f, 1e-4f);

  // A new end value, starting from where the panel is now.
  slide.ChangeEndValue(-7.0f, true);
  slide.Restart();
  Frames(5, 0.1f);
  EXPECT_NEAR(pos, -2.0f, 1e-4f);
  Frames(10, 0.1f);
  EXPECT_FLOAT_EQ(pos, -7.0f);

  // Yoyo loops come back the way they went.
  float y = 0;
  Tween::Float(0, 1, 1, [&](float x) { y = x; }).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  Frames(15, 0.1f);
  EXPECT_NEAR(y, 0.5f, 1e-4f);
  Frames(10, 0.1f);
  EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST_F(TweenTest, DelayAndVectorTween) {
  Engine::Vector3 p(0);
  Tween::ToVector([&] { return p; }, [&](const Engine::Vector3& v) { p = v; }, {550, 0, 0}, 0.5f)
      .SetDelay(0.3f)
      .SetEase(Ease::Linear);
  Frames(3, 0.1f);
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  Frames(3, 0.1f);
  EXPECT_NEAR(p.x, 330.0f, 1e-2f);
  Frames(5, 0.1f);
  EXPECT_EQ(p, Engine::Vector3(550, 0, 0));
}

TEST_F(TweenTest, TweensDieWithTheWorldReset) {
  bool fired = false;
  Tween::DelayedCall(1, [&] { fired = true; });
  Frames(3, 0.1f);
  World::Get().Reset();
  EXPECT_EQ(Tween::ActiveCount(), 0);
  Frames(20, 0.1f);
  EXPECT_FALSE(fired);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenGoesOn) {
  Engine::LogCapture capture;
  int updates = 0;
  bool done = false;
  Tween::Float(0, 1, 0.2f)
      .OnUpdate([&] {
        ++updates;
        throw std::runtime_error("boom");
      })
      .OnComplete([&] { done = true; });
  Frames(3, 0.1f);
  EXPECT_EQ(updates, 2);
  EXPECT_TRUE(done);
  EXPECT_TRUE(capture.Contains("Tween update callback failed: boom"));
}

TEST(TweenEase, EndPointsAndShapes) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const auto e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(Engine::EaseName(e)));
    EXPECT_EQ(Engine::EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(Engine::EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(Engine::EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(Engine::EaseValue(e, 1.5f), 1.0f);
    EXPECT_EQ(Engine::EaseFromName(Engine::EaseName(e)), e);
  }
  struct Mid {
    Ease ease;
    float t, expected;
  };
  for (const Mid m : {Mid{Ease::Linear, 0.25f, 0.25f}, Mid{Ease::InQuad, 0.5f, 0.25f},
                      Mid{Ease::OutQuad, 0.5f, 0.75f}, Mid{Ease::InOutQuad, 0.25f, 0.125f},
                      Mid{Ease::OutCubic, 0.5f, 0.875f}, Mid{Ease::InOutSine, 0.5f, 0.5f},
                      Mid{Ease::OutBounce, 0.5f, 0.765625f}, Mid{Ease::OutBack, 0.8f, 1.04645f}}) {
    SCOPED_TRACE(std::string(Engine::EaseName(m.ease)));
    EXPECT_NEAR(Engine::EaseValue(m.ease, m.t), m.expected, 1e-4f);
  }
  EXPECT_FALSE(Engine::EaseFromName("outquad").has_value());
}

}  // namespace
