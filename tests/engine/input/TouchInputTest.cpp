/*
 * Checks how scripted touches, SDL mouse events and SDL finger events become the per-frame touch
 * list that game code reads through Input. Each test queues events on the shared TouchInput, steps
 * the world by a frame, and compares what that frame reports; nothing queued shows up until the
 * step. Positions are pixels with the origin at the bottom left of a 1920 x 1080 screen. The input
 * object outlives a single test, so the fixture puts its switches back before each one.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace Engine;

namespace {

// The tests change process-wide state and leave it changed: one sets the time scale to 2, others
// switch off multi-touch or mouse-as-touch. SetUp therefore restores every one of these instead of
// relying on the test before.
class TouchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::timeScale = 1.0f;
    input.Install();
    input.Clear();
    // The expected pixels below are worked out from this size, for both mouse and finger events.
    input.SetScreenSize(1920, 1080);
    input.SetInterfaceHitTest(nullptr);
    input.mouseSimulatesTouch = true;
    input.multiTouchEnabled = true;
  }
  void TearDown() override {
    input.Clear();
    // A hit test left installed would go on claiming touches after the test that set it.
    input.SetInterfaceHitTest(nullptr);
  }

  // One frame; returns the touches as "finger:Phase@x,y".
  std::vector<std::string> Frame(float dt = 0.02f) {
    World::Get().Step(dt);
    std::vector<std::string> out;
    // Reads allTouches() rather than GetTouch(), so touches owned by the interface are listed too.
    // Coordinates are cut to whole numbers, so 999.5 prints as 999.
    for (const Touch& t : Input::allTouches())
      out.push_back(std::to_string(t.fingerId) + ":" + Name(t.phase) + "@" + std::to_string(int(t.position.x)) + "," +
                    std::to_string(int(t.position.y)));
    return out;
  }
  static std::string Name(TouchPhase p) {
    // The phase value is the index, so this order must match the enumerators of TouchPhase.
    const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return names[static_cast<int>(p)];
  }

  // SDL_Event is a union, so only the member that belongs to the type is filled; `button` is
  // ignored for motion. `which` stays 0, which marks a real mouse and not SDL's copy of a finger.
  SDL_Event Mouse(uint32_t type, int x, int y, uint8_t button = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window from its top left, not as pixels.
  SDL_Event Finger(uint32_t type, int64_t id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }

  TouchInput& input = TouchInput::Get();
};

using Frames = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(TouchFixture, OneFingerBeginsMovesRestsAndEnds) {
  Frames seen;
  input.ScriptTouch(0, TouchPhase::Began, {100, 200});
  seen.push_back(Frame());
  seen.push_back(Frame());  // nothing happened: resting
  input.ScriptTouch(0, TouchPhase::Moved, {110, 205});
  seen.push_back(Frame());
  seen.push_back(Frame());
  // The lift carries its own position, so the Ended touch shows 112 although no move to it was
  // sent.
  input.ScriptTouch(0, TouchPhase::Ended, {112, 205});
  seen.push_back(Frame());
  seen.push_back(Frame());  // gone
  const Frames expected = {{"0:Began@100,200"}, {"0:Stationary@100,200"}, {"0:Moved@110,205"},
                           {"0:Stationary@110,205"}, {"0:Ended@112,205"}, {}};
  EXPECT_EQ(seen, expected);
}

TEST_F(TouchFixture, DeltaIsTheMovementSinceTheLastFrame) {
  input.ScriptTouch(0, TouchPhase::Began, {100, 100});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
  input.ScriptTouch(0, TouchPhase::Moved, {103, 100});
  input.ScriptTouch(0, TouchPhase::Moved, {104, 96});  // two moves in one frame add up
  Frame();
  // From (100,100) to (104,96) over both moves; counting only the last one would give (1,-4).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, -4));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
}

TEST_F(TouchFixture, FirstFingerLiftsWhileTheSecondStays) {
  Frames seen;
  input.ScriptTouch(0, TouchPhase::Began, {100, 100});
  seen.push_back(Frame());
  input.ScriptTouch(1, TouchPhase::Began, {500, 500});
  seen.push_back(Frame());
  input.ScriptTouch(0, TouchPhase::Ended, {100, 100});
  input.ScriptTouch(1, TouchPhase::Moved, {520, 500});
  seen.push_back(Frame());
  seen.push_back(Frame());
  // A cancelled touch is reported for one frame and then dropped, just like an ended one.
  input.ScriptTouch(1, TouchPhase::Canceled, {520, 500});
  seen.push_back(Frame());
  seen.push_back(Frame());
  const Frames expected = {{"0:Began@100,100"},
                           {"0:Stationary@100,100", "1:Began@500,500"},
                           {"0:Ended@100,100", "1:Moved@520,500"},
                           {"1:Stationary@520,500"},  // the second finger is first now
                           {"1:Canceled@520,500"},
                           {}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Input::touchCount(), 0);

  // Without multi-touch a finger that lands beside another is never seen, not even later.
  Input::SetMultiTouchEnabled(false);
  input.ScriptTouch(4, TouchPhase::Began, {1, 1});
  input.ScriptTouch(5, TouchPhase::Began, {2, 2});
  EXPECT_EQ(Frame(), std::vector<std::string>{"4:Began@1,1"});
  input.ScriptTouch(4, TouchPhase::Ended, {1, 1});
  EXPECT_EQ(Frame(), std::vector<std::string>{"4:Ended@1,1"});
  // Finger 5 was never lifted, yet it does not take over once finger 4 is gone.
  EXPECT_EQ(Frame(), std::vector<std::string>{});
}

TEST_F(TouchFixture, QuickTapBetweenFramesIsStillSeenBeganThenEnded) {
  Frames seen;
  input.ScriptTouch(3, TouchPhase::Began, {10, 20});
  // Unlike two moves, a begin and an end in the same frame are not merged: the end is held back
  // for the next frame.
  input.ScriptTouch(3, TouchPhase::Ended, {10, 20});
  seen.push_back(Frame());
  // Down again at once: the new touch waits until the old one is gone.
  input.ScriptTouch(3, TouchPhase::Began, {30, 40});
  seen.push_back(Frame());
  seen.push_back(Frame());
  const Frames expected = {{"3:Began@10,20"}, {"3:Ended@10,20"}, {"3:Began@30,40"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(TouchFixture, ScriptedTapAndDragFollowTheirPath) {
  input.ScriptTap({960, 540});
  EXPECT_EQ(Frame(), std::vector<std::string>{"0:Began@960,540"});
  EXPECT_EQ(Frame(), std::vector<std::string>{"0:Ended@960,540"});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));  // a tap does not move
  EXPECT_EQ(Frame(), std::vector<std::string>{});

  // 0.1 s of game time in 0.025 s frames: four steps of a quarter each.
  input.ScriptDrag({1000, 500}, {1200, 300}, 0.1f, 2);
  Frames seen;
  // Seven frames: the begin, four moves of (50,-50), the lift in a frame of its own, then nothing.
  for (int i = 0; i < 7; ++i) seen.push_back(Frame(0.025f));
  const Frames expected = {{"2:Began@1000,500"}, {"2:Moved@1050,450"}, {"2:Moved@1100,400"}, {"2:Moved@1150,350"},
                           {"2:Moved@1200,300"}, {"2:Ended@1200,300"}, {}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(input.scriptsRunning());
}

TEST_F(TouchFixture, DragTakesGameTimeSoItFollowsTheTimeScale) {
  Time::timeScale = 2.0f;
  input.ScriptDrag({0, 0}, {100, 0}, 0.1f);
  // This frame does not advance the path; if it did, the next one would already be at 100.
  Frame(0.025f);  // began
  Frame(0.025f);  // 0.05 s of game time: half way
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 50.0f);
}

TEST_F(TouchFixture, LeftMouseIsFingerZeroAndRightAddsASecondFinger) {
  // SDL's mouse is top-left origin in a 1920 x 1080 frame; touches are bottom-left.
  input.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 80, SDL_BUTTON_LEFT));
  // 1080 - 80 - 0.5 = 999.5, printed as 999.
  EXPECT_EQ(Frame(), std::vector<std::string>{"0:Began@100,999"});
  input.HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 200, 80));
  EXPECT_EQ(Frame(), std::vector<std::string>{"0:Moved@200,999"});
  input.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 200, 80, SDL_BUTTON_RIGHT));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"0:Stationary@200,999", "1:Began@200,999"}));
  // While the right button is held the cursor moves the second finger; the first stays.
  input.HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 200, 380));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"0:Stationary@200,999", "1:Moved@200,699"}));
  input.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 200, 380, SDL_BUTTON_RIGHT));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"0:Stationary@200,999", "1:Ended@200,699"}));
  // The first finger stayed at 999 while the right button was held, so on release it jumps to the
  // cursor at 699.
  input.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 200, 380, SDL_BUTTON_LEFT));
  EXPECT_EQ(Frame(), std::vector<std::string>{"0:Ended@200,699"});
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 699.5f);

  // Moving without a button, or with mouse-as-touch off, makes no touch.
  input.HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 300, 300));
  input.mouseSimulatesTouch = false;
  input.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_BUTTON_LEFT));
  EXPECT_EQ(Frame(), std::vector<std::string>{});
  // The switch stops only the touch; the button itself is still tracked.
  EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(TouchFixture, SdlFingersGetSmallIdsAndPixelPositions) {
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  // Ids follow the order of landing, whatever SDL's own numbers are. The first finger is at 0.25 *
  // 1920 = 480 and (1 - 0.25) * 1080 = 810.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"0:Began@480,810", "1:Began@960,540"}));
  input.HandleSdlEvent(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
  Frame();
  input.HandleSdlEvent(Finger(SDL_FINGERMOTION, 42, 0.5f, 0.75f));
  input.HandleSdlEvent(Finger(SDL_FINGERDOWN, 7, 0.0f, 1.0f));  // takes the free id 0 again
  // The list keeps landing order, not id order: finger 1 was down before id 0 was reused.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"1:Moved@960,270", "0:Began@0,0"}));
  // SDL's mouse copies of fingers are ignored.
  SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT);
  // SDL marks the mouse events it makes from touches with this id; taking them as well would count
  // one finger twice.
  copy.button.which = SDL_TOUCH_MOUSEID;
  input.HandleSdlEvent(copy);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"1:Stationary@960,270", "0:Stationary@0,0"}));
}

TEST_F(TouchFixture, TouchesThatBeginOnTheInterfaceAreKeptFromTheScene) {
  input.SetInterfaceHitTest([](Vector2 p) { return p.x < 200 && p.y < 200; });  // a widget
  input.ScriptTouch(0, TouchPhase::Began, {100, 100});
  input.ScriptTouch(1, TouchPhase::Began, {800, 400});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // GetTouch takes an index among the scene's touches, so index 0 is finger 1 here, while
  // IsTouchOverInterface takes a finger id.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_TRUE(Input::IsTouchOverInterface(0));
  EXPECT_FALSE(Input::IsTouchOverInterface(1));
  EXPECT_EQ(Input::allTouches().size(), 2u);
  // Ownership is decided where a touch begins: dragging onto the widget does not change it.
  input.ScriptTouch(1, TouchPhase::Moved, {150, 150});
  // The reverse case: a touch that began on the widget stays with the interface after leaving it.
  input.ScriptTouch(0, TouchPhase::Moved, {900, 900});
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  // This asks about a point, not a touch, so it is true even though finger 1 at that point belongs
  // to the scene.
  EXPECT_TRUE(Input::IsPointerOverInterface({150, 150}));
}

TEST_F(TouchFixture, OutOfRangeTouchIndexLogsAndGivesAnEmptyTouch) {
  LogCapture log;
  const Touch t = Input::GetTouch(2);
  // The empty touch has the same id as a real finger 0, so callers must go by touchCount(), not by
  // the id.
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_TRUE(log.Contains("Input.GetTouch: index 2 out of range (0 touches)"));
}

namespace {

// Escape on a keyboard and Back on a phone are one back key, down for exactly the frame after
// the press; a held key's repeats and other keys are not presses.
TEST_F(TouchFixture, EscapeAndPhoneBackArePressesOfTheBackKeyForOneFrame) {
  struct Case {
    SDL_Scancode key;
    bool repeat;
    bool back;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, false, true},
      {SDL_SCANCODE_AC_BACK, false, true},
      {SDL_SCANCODE_ESCAPE, true, false},
      {SDL_SCANCODE_SPACE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.key) << (c.repeat ? " repeat" : ""));
    // No key-up is sent between cases, so the escape repeat in the third case arrives as it would
    // from a key still held.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = c.key;
    e.key.repeat = c.repeat ? 1 : 0;
    input.HandleSdlEvent(e);
    EXPECT_FALSE(Input::GetBackDown()) << "seen from the next frame on";
    Frame();
    EXPECT_EQ(Input::GetBackDown(), c.back);
    Frame();
    EXPECT_FALSE(Input::GetBackDown()) << "one press, one frame";
  }
}

}  // namespace
