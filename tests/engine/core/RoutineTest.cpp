/*
 * Drives coroutine routines and named delayed calls frame by frame and checks when they resume,
 * and when they end. Host routines append to a log, stamped with the frame number where timing
 * matters, and the tests step the world by hand and compare that log. Guarded instead counts
 * routine locals through their destructors, to show that routine frames are released while their
 * owner still exists. The world is reset around each test, and the timing cases also reset it
 * between runs, since their expected frame numbers count from the reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

struct Host : Component {
  std::vector<std::string> log;
  Routine WaitGame(double s) {
    log.push_back("begin");
    co_await WaitForSeconds(s);
    log.push_back("game@" + std::to_string(Time::frameCount()));
  }
  Routine WaitReal(double s) {
    co_await WaitForSecondsRealtime(s);
    log.push_back("real@" + std::to_string(Time::frameCount()));
  }
  Routine Frames(int n) {
    co_await WaitFrames(n);
    log.push_back("frames@" + std::to_string(Time::frameCount()));
  }
  Routine Child() {
    log.push_back("child begin");
    co_await NextFrame();
    log.push_back("child end");
  }
  // Child starts inside this co_await, and Parent resumes in the same frame in which Child ends,
  // so "child end" and "parent end" appear together.
  Routine Parent() {
    log.push_back("parent begin");
    co_await Child();
    log.push_back("parent end");
  }
  // The flag is read through the pointer on later frames, so the caller's bool must outlive the
  // wait.
  Routine EndOfFrameThenUntil(bool* flag) {
    co_await WaitForEndOfFrame();
    log.push_back("end of frame");
    co_await WaitUntil([flag] { return *flag; });
    log.push_back("until");
  }
  Routine Loop() {
    for (;;) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  // Throws after a wait, so the exception comes up while the world is stepping and not inside
  // StartRoutine.
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    host = GameObject::Create("h")->AddComponent<Host>();
  }
  void TearDown() override { World::Get().Reset(); }
  // The default of 0.1 s makes ten frames one real second, which the expected frame numbers rely
  // on.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  Host* host = nullptr;
};

struct TimeCase {
  float timeScale;
  std::vector<std::string> expected;  // after 12 frames of 0.1 s real time, waiting 1 s of each
};

TEST_F(RoutineTest, GameAndRealSecondsUnderTimeScale) {
  const std::vector<TimeCase> cases = {
      {1.5f, {"begin", "game@7", "real@10"}},  // 1 game s after 0.7 real s (1.05 game)
      {1.0f, {"begin", "game@10", "real@10"}},
      {0.0f, {"begin", "real@10"}},            // paused: game time stands still
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    // The reset takes the previous host with it, so a new one is created before any routine
    // starts. It also restarts the frame count: the second case expects game@10 although the first
    // has already run 12 frames.
    World::Get().Reset();
    host = GameObject::Create("h")->AddComponent<Host>();
    Time::timeScale = c.timeScale;
    host->StartRoutine(host->WaitGame(1.0));
    host->StartRoutine(host->WaitReal(1.0));
    Frames(12);
    EXPECT_EQ(host->log, c.expected);
  }
}

TEST_F(RoutineTest, FramesNestingEndOfFrameAndConditions) {
  bool flag = false;
  host->StartRoutine(host->Parent());
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent begin", "child begin"})) << "runs to its first wait at once";
  host->StartRoutine(host->Frames(3));
  host->StartRoutine(host->EndOfFrameThenUntil(&flag));
  // One frame covers three waits in order: Child's NextFrame ends, Parent follows, and then the
  // end-of-frame wait finishes. Frames(3) is still counting and WaitUntil sees a false flag.
  Frames(1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end", "end of frame"}));
  host->log.clear();
  Frames(2);
  // Three frames have passed since WaitFrames(3) began, so it ends in frame 3. The flag is still
  // false, which keeps "until" out.
  EXPECT_EQ(host->log, (std::vector<std::string>{"frames@3"}));
  flag = true;
  Frames(1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"frames@3", "until"}));
}

TEST_F(RoutineTest, RoutinesEndWhenStoppedDeactivatedOrDestroyed) {
  auto h = host->StartRoutine(host->Loop());
  Frames(2);
  host->StopRoutine(h);
  Frames(2);
  EXPECT_EQ(host->log.size(), 3u) << "started, then two frames";

  host->log.clear();
  host->StartRoutine(host->Loop());
  // The loop has logged one tick on starting. Switching the object off ends the routine, and
  // switching it on again does not revive it, so the size stays 1.
  host->gameObject()->SetActive(false);
  host->gameObject()->SetActive(true);
  Frames(2);
  EXPECT_EQ(host->log.size(), 1u) << "deactivation stops routines";

  host->log.clear();
  host->StartRoutine(host->Loop());
  World::Destroy(host->gameObject());
  Frames(3);  // the frame must free the frame of a routine whose owner is gone, not resume it
  SUCCEED();
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndTheGameGoesOn) {
  LogCapture cap;
  host->StartRoutine(host->Throws());
  host->StartRoutine(host->Loop());
  Frames(2);
  EXPECT_TRUE(cap.ContainsSubstring("boom"));
  // One tick at the start and one in each of two frames make 3, so the exception thrown in the
  // first frame did not stop the routine beside it.
  EXPECT_EQ(host->log.size(), 3u);
}

TEST_F(RoutineTest, NamedDelayedCallsFireOnceOrRepeatAndCancelByName) {
  Time::timeScale = 1.0f;
  int once = 0, repeat = 0;
  host->Invoke("once", 0.25f, [&] { ++once; });
  host->InvokeRepeating("repeat", 0.1f, 0.2f, [&] { ++repeat; });
  EXPECT_TRUE(host->IsInvoking("once"));
  // At t = 0.2 the 0.25 s delay is not over; the next frame reaches 0.3 and fires it.
  Frames(2);
  EXPECT_EQ(once, 0);
  Frames(1);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(host->IsInvoking("once"));
  Frames(4);  // t = 0.7: fired at 0.1, 0.3, 0.5, 0.7
  EXPECT_EQ(repeat, 4);
  host->CancelInvoke("repeat");
  Frames(5);
  EXPECT_EQ(repeat, 4);
}


// A routine's locals end with it, and their destructors may write into the owner, as a running
// counter does. The owner must still be there when that happens, whichever way it dies.
struct Guarded : Component {
  // Static, so it can still be asked about an owner after that owner is gone.
  static inline std::set<const Guarded*> live;
  static inline int endedWithOwner = 0, endedAfterOwner = 0;
  int running = 0;
  Guarded() { live.insert(this); }
  // A derived destructor's body runs before its base's, so a routine frame released as late as the
  // Component destructor would find its owner missing from the set.
  ~Guarded() override { live.erase(this); }

  struct Count {
    Guarded* owner;
    explicit Count(Guarded* o) : owner(o) { ++owner->running; }
    // Looks the pointer up by value before using it, so a dead owner is counted without being
    // touched.
    ~Count() {
      if (!live.count(owner)) {
        ++endedAfterOwner;  // the write below would land in freed memory
        return;
      }
      --owner->running;
      ++endedWithOwner;
    }
  };
  Routine Waits() {
    Count c(this);
    for (;;) co_await NextFrame();
  }
  // Holds two Counts while waiting, its own and the one in the nested Waits.
  Routine Outer() {
    Count c(this);
    co_await Waits();
  }
  // Destroys its own object, then carries on with its own fields and waits.
  Routine DiesInside(std::function<void(Guarded*)> kill) {
    Count c(this);
    co_await NextFrame();
    // The callable is a by-value parameter and so lives in the routine's own frame. That frame and
    // the owner must both last until the next co_await, since the following line writes a field.
    kill(this);
    running += 10;
    co_await NextFrame();
    running += 100;  // never reached: the owner is gone
  }
};

TEST_F(RoutineTest, RoutineFramesEndBeforeTheirOwnerIsFreed) {
  struct Case {
    const char* name;
    std::function<void(Guarded*)> kill;
  };
  const std::vector<Case> cases = {
      {"world reset", [](Guarded*) { World::Get().Reset(); }},
      {"destroy immediate", [](Guarded* g) { World::Get().DestroyImmediate(g->gameObject()); }},
      {"destroy the parent", [](Guarded* g) { World::Get().DestroyImmediate(g->gameObject()->parent()); }},
      {"destroy at the end of the frame", [](Guarded* g) { World::Destroy(g->gameObject()); }},
      {"destroy the component", [](Guarded* g) { World::Destroy(g); }},
      {"scene unload", [](Guarded*) { World::Get().UnloadScene(*World::Get().FindScene("level")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().Reset();
    // The "scene unload" case finds this scene by name, and making it active puts the new objects
    // in it.
    Scene& level = World::Get().CreateScene("level");
    World::Get().SetActiveScene(level);
    GameObject* parent = GameObject::Create("parent");
    auto* g = GameObject::Create("g", parent)->AddComponent<Guarded>();
    // Zeroed after the reset, so that routines ended by the reset are not counted in this case.
    Guarded::endedWithOwner = Guarded::endedAfterOwner = 0;
    g->StartRoutine(g->Waits());
    g->StartRoutine(g->Outer());  // a child routine's frame ends with its parent's
    Frames(2);
    // One Count from Waits, and two from Outer with its nested Waits.
    EXPECT_EQ(g->running, 3);
    c.kill(g);
    // Gives the deferred World::Destroy cases a frame in which to take effect.
    Frames(1);
    EXPECT_EQ(Guarded::endedWithOwner, 3);
    EXPECT_EQ(Guarded::endedAfterOwner, 0);
    EXPECT_TRUE(Guarded::live.empty());
  }

  // Killed from inside one of its own routines: the routine may still use the owner until it
  // gives control back, and then ends before the owner is freed.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from inside: ") + c.name);
    World::Get().Reset();
    Scene& level = World::Get().CreateScene("level");
    World::Get().SetActiveScene(level);
    GameObject* parent = GameObject::Create("parent");
    auto* g = GameObject::Create("g", parent)->AddComponent<Guarded>();
    Guarded::endedWithOwner = Guarded::endedAfterOwner = 0;
    g->StartRoutine(g->Waits());
    g->StartRoutine(g->DiesInside(c.kill));
    // The first frame resumes DiesInside and runs the kill; the rest would resume it again if it
    // had survived. Two Counts must end, one for each routine.
    Frames(3);
    EXPECT_EQ(Guarded::endedWithOwner, 2);
    EXPECT_EQ(Guarded::endedAfterOwner, 0);
    EXPECT_TRUE(Guarded::live.empty());
  }
}

}  // namespace
