/*
 * Exercises two touch widgets, the percentage slider popup and the on-screen joystick, by building
 * small object trees by hand and feeding them values or pointer events directly. PopupTest resets
 * the world around each test and builds a slider popup on request. JoystickTest extends it and
 * reads its results back through the stick's input channel, whose callbacks append to the
 * fixture's list of published values and its tap counter.
 */
#include <gtest/gtest.h>

#include "common/InputChannelSO.h"
#include "common/ItemProperty.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/UiPointerArea.h"
#include "engine/ui/UiPopup.h"
#include "ui/PopupSliderProperty.h"
#include "ui/UIJoystick.h"

namespace {

using namespace Engine;
using Orvik::Data::Type_Change;
using Orvik::Joystick::UIJoystick;
using Orvik::UI::PopupSliderProperty;

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Time::Reset();
  }
  void TearDown() override { World::Get().Reset(); }

  struct Slider {
    PopupSliderProperty* popup;
    UiSlider* slider;
    UiText* percent;
    UiText* title;
  };
  static Slider MakeSlider() {
    GameObject* o = GameObject::Create("PopupSlider");
    Slider s;
    s.popup = o->AddComponent<PopupSliderProperty>();
    s.slider = GameObject::Create("Slider", o)->AddComponent<UiSlider>();
    s.percent = GameObject::Create("Percent", o)->AddComponent<UiText>();
    s.title = GameObject::Create("Title", o)->AddComponent<UiText>();
    s.popup->slider = s.slider;
    s.popup->txtPercentSlider = s.percent;
    s.popup->txtTitle = s.title;
    // Deactivated so that tests start from a hidden popup; SetData is then expected to bring it
    // up.
    o->SetActive(false);
    World::Get().Step(0.02f);
    return s;
  }
};

// The slider shows whole percentages of the default within the range it was opened with;
// reset puts back exactly 100 % and tells the owner.
TEST_F(PopupTest, SliderShowsWholePercentagesWithinItsRange) {
  struct Case {
    Type_Change type;
    float max, min;
    const char* title;
  } cases[] = {
      {Type_Change::Weight, 150, 50, "Weightless %"},
      {Type_Change::Size, 120, 80, "Size %"},
      {Type_Change::Bullet_size, 150, 50, "Bullet size %"},
      {Type_Change::Bullet_speed, 150, 50, "Bullet speed %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Slider s = MakeSlider();
    Orvik::Data::ItemProperty prop;
    // With a default of 2.5, the 150/50 range gives slider ends of 3.75 and 1.25, and the 120/80
    // range gives 3.0 and 2.0.
    prop.SetWeightDefault(2.5f);
    std::vector<std::pair<float, float>> told;
    // The callback captures locals of this iteration by reference while the popup object lives on
    // in the world, so the popup must drop it before the iteration ends; OnClosePopup below does
    // that.
    s.popup->SetData(c.type, prop.weight_value, prop.weight_percent_default, c.max, c.min,
                     [&](Type_Change t, float v, float p) {
                       EXPECT_EQ(t, c.type);
                       told.emplace_back(v, p);
                     });
    EXPECT_TRUE(s.popup->IsShown());
    EXPECT_EQ(s.title->text, c.title);
    EXPECT_EQ(s.percent->text, "100%");
    EXPECT_NEAR(s.slider->minValue, 2.5f * c.min / 100, 1e-5f);
    EXPECT_NEAR(s.slider->maxValue, 2.5f * c.max / 100, 1e-5f);
    s.slider->SetValue(1.1f * 2.5f);
    EXPECT_EQ(s.percent->text, "110%");
    // 1.234 * 2.5 = 3.085 lies past the 3.0 top of the size case, which is held at 120 %; the
    // wider ranges round 123.4 to 123.
    s.slider->SetValue(1.234f * 2.5f);
    EXPECT_EQ(s.percent->text, c.max >= 123.4f ? "123%" : "120%");
    s.slider->SetValue(100);
    EXPECT_NEAR(s.slider->value(), 2.5f * c.max / 100, 1e-5f) << "never past the top";
    s.popup->OnClickResetValue();
    EXPECT_EQ(s.percent->text, "100%");
    ASSERT_FALSE(told.empty());
    EXPECT_FLOAT_EQ(told.back().second, 100);
    EXPECT_NEAR(told.back().first, 2.5f, 1e-5f);
    s.popup->OnClosePopup();
    EXPECT_FALSE(s.popup->onValueChange) << "a closed slider tells nobody";
  }
}

// Halves of a percent round to the even neighbour.
TEST_F(PopupTest, SliderRoundsHalvesToEven) {
  Slider s = MakeSlider();
  // The third argument is the value worth one percent: with 0.5, 1.25 reads as 2.5 % and 1.75 as
  // 3.5 %. These numbers are exact in binary, so they are true halves.
  s.popup->SetData(Type_Change::Weight, 1, 0.5f, 150, 50, nullptr);
  for (auto [value, text] : {std::pair{1.25f, "2%"}, {1.75f, "4%"}, {1.5f, "3%"}}) {
    // Called on the popup itself, so the slider's range cannot clamp the value first.
    s.popup->OnValueChange(value);
    EXPECT_EQ(s.percent->text, text) << value;
  }
}

class JoystickTest : public PopupTest {
 protected:
  void SetUp() override {
    // The base set-up resets the world, so it has to come before any object is created here.
    PopupTest::SetUp();
    GameObject* o = GameObject::Create("Joystick");
    area = o->AddComponent<UiPointerArea>();
    GameObject* bg = GameObject::Create("Background", o);
    bg->AddComponent<UiPopup>();
    GameObject::Create("Knob", bg)->AddComponent<UiPanel>();
    joystick = o->AddComponent<UIJoystick>();
    joystick->channelName = "JoystickTest";
    joystick->Initialize();
    channel = joystick->GetInputChannel();
    channel->JoystickUpdate.Subscribe([this](Vector2 v) { published.push_back(v); });
    channel->Tap.Subscribe([this] { ++taps; });
  }
  // The middle field stays zero even for drags, so the stick has to work its value out from the
  // positions.
  void Press(Vector2 at) { area->onPointerDown.Invoke(UiPointerEvent{at, {0, 0}, at}); }
  void Drag(Vector2 at) { area->onDrag.Invoke(UiPointerEvent{at, {0, 0}, at}); }
  void Lift(Vector2 at) { area->onPointerUp.Invoke(UiPointerEvent{at, {0, 0}, at}); }

  UiPointerArea* area = nullptr;
  UIJoystick* joystick = nullptr;
  std::shared_ptr<Orvik::Joystick::InputChannelSO> channel;
  std::vector<Vector2> published;
  int taps = 0;
};

// Values are the drag from where the finger landed over the range, each axis clamped.
TEST_F(JoystickTest, DragsPublishTheirValue) {
  // The expected values imply a range of 50: a drag of 25 gives 0.5, and 100 would give 2 but is
  // clamped to 1.
  struct Case {
    Vector2 drag;
    Vector2 value;
  } cases[] = {
      {{100, 0}, {1, 0}}, {{0, 25}, {0, 0.5f}}, {{-20, -10}, {-0.4f, -0.2f}}, {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    published.clear();
    Press({500, 500});
    Drag(Vector2(500, 500) + c.drag);
    // Exactly one value after a press and a drag: the press alone publishes nothing, while a drag
    // of zero length still publishes.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NEAR(published[0].x, c.value.x, 1e-5f);
    EXPECT_NEAR(published[0].y, c.value.y, 1e-5f);
    Lift(Vector2(500, 500) + c.drag);
    EXPECT_EQ(published.back(), Vector2(0)) << "lifting publishes zero";
  }
}

// A press released within 0.2 s of drag time is a tap; so is a press without any drag; a
// longer drag is not.
TEST_F(JoystickTest, ShortPressesAreTaps) {
  Press({0, 0});
  Lift({0, 0});
  EXPECT_EQ(taps, 1);
  Press({0, 0});
  // 40 steps of 0.02 s hold the drag for 0.8 s, well past the 0.2 s limit, so the count stays at
  // the one earlier tap.
  for (int i = 0; i < 40; ++i) {
    World::Get().Step(0.02f);
    Drag({float(i), 0});
  }
  Lift({40, 0});
  EXPECT_EQ(taps, 1);
}

// Hiding the stick drops the doll's subscription to it.
TEST_F(JoystickTest, HidingDropsTheListeners) {
  joystick->Hide();
  // Cleared after hiding, so anything Hide itself publishes is not counted; the channel is then
  // raised directly.
  published.clear();
  channel->OnJoystickUpdated({1, 0});
  EXPECT_TRUE(published.empty());
}

}  // namespace
