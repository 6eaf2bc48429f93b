#include <unistd.h>

#include "engine/ui/UiFixture.h"

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"

using namespace UiTest;

namespace {
// Reference pixels from the centre to a screen point of the 960 x 540 frame (scale 0.5).
Vector2 Screen(Vector2 ref) { return Vector2(480, 270) + ref * 0.5f; }
}  // namespace

TEST_F(UiFixture, ButtonIsDrawnOverTheFrameAndATapOnItClicksIt) {
  auto* b = Add<UiButton>("ButtonPlay", {0, 0}, {400, 200});
  b->label = "Play";
  b->color = Color(0.1f, 0.8f, 0.2f, 1);
  int clicks = 0;
  b->onClick.Subscribe([&] { ++clicks; });
  UiSystem::Get().Label("Score 12", {20, 520}, 48, Color(1, 1, 0, 1));
  Frame();
  Save("button");
  int yellow = 0;  // the immediate-mode label, top-left of the frame
  for (int x = 20; x < 200; ++x) {
    const Rgb c = At({static_cast<float>(x), 505});
    yellow += c.r > 150 && c.g > 150 && c.b < 80;
  }
  EXPECT_GT(yellow, 5);
  const Rgb inside = At(Screen({-150, 80})), outside = At(Screen({0, 300}));
  EXPECT_GT(inside.g, 150);
  EXPECT_LT(inside.r, 80);
  EXPECT_LT(outside.g, 30);
  // The label is drawn in light text at the middle of the button.
  int light = 0;
  for (int x = -60; x <= 60; x += 2) light += At(Screen({static_cast<float>(x), 0})).r > 180;
  EXPECT_GT(light, 3);

  Tap(Screen({50, 30}));
  EXPECT_EQ(clicks, 1);
  Tap(Screen({300, 0}));  // beside it
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // the interface leaves no GL error behind
}

TEST_F(UiFixture, ATouchOnAButtonGoesToTheInterfaceNotTheScene) {
  Add<UiButton>("Button", {0, 0}, {400, 200});
  Frame();
  TouchInput::Get().ScriptTouch(0, TouchPhase::Began, Screen({0, 0}));
  TouchInput::Get().ScriptTouch(1, TouchPhase::Began, Screen({600, 300}));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_TRUE(Input::IsTouchOverInterface(0));
  EXPECT_TRUE(Input::IsPointerOverInterface(Screen({150, 50})));
  EXPECT_FALSE(Input::IsPointerOverInterface(Screen({600, 300})));
  // A hidden control owns nothing.
  canvas->Find("Button")->SetActive(false);
  Frame();
  EXPECT_FALSE(Input::IsPointerOverInterface(Screen({0, 0})));
}

TEST_F(UiFixture, TogglesSetWithAndWithoutNotifying) {
  auto* t = Add<UiToggle>("Toggle", {0, 0}, {300, 120});
  std::vector<bool> heard;
  t->onValueChanged.Subscribe([&](bool v) { heard.push_back(v); });
  Frame();  // a control is touchable once it has been drawn
  struct Case { const char* what; std::function<void()> act; bool isOn; std::vector<bool> heard; };
  const Case cases[] = {
      {"tap turns it on", [&] { Tap(Screen({0, 0})); }, true, {true}},
      {"tap turns it off", [&] { Tap(Screen({0, 0})); }, false, {false}},
      {"silent set", [&] { t->SetIsOnWithoutNotify(true); }, true, {}},
      {"set to the same state", [&] { t->SetIsOn(true); }, true, {}},
      {"set with notification", [&] { t->SetIsOn(false); }, false, {false}},
      {"not interactable", [&] { t->interactable = false; Tap(Screen({0, 0})); }, false, {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    c.act();
    EXPECT_EQ(t->isOn(), c.isOn) << c.what;
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST_F(UiFixture, SlidersFollowTheFingerAndSetWithAndWithoutNotifying) {
  auto* s = Add<UiSlider>("Slider", {0, 0}, {800, 80});
  s->minValue = 0;
  s->maxValue = 10;
  std::vector<float> heard;
  s->onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
  Frame();
  // Press near the left end and drag to the right end.
  TouchInput::Get().ScriptDrag(Screen({-390, 0}), Screen({390, 0}), 0.1f);
  Frames(10);
  EXPECT_NEAR(s->value(), 10.0f, 0.2f);
  ASSERT_FALSE(heard.empty());
  EXPECT_NEAR(heard.back(), s->value(), 1e-5);

  heard.clear();
  s->SetValueWithoutNotify(2.5f);
  EXPECT_FLOAT_EQ(s->value(), 2.5f);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.25f);
  s->SetValue(2.5f);  // unchanged: nothing heard
  s->SetValue(40.0f);  // clamped
  EXPECT_EQ(heard, std::vector<float>{10.0f});
  Frames(2);  // redrawing does not notify
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(UiFixture, PopupsShareTheirOpacityAndBlockWhatIsBehind) {
  auto* below = Add<UiButton>("Below", {0, 0}, {300, 150});
  int clicks = 0;
  below->onClick.Subscribe([&] { ++clicks; });
  GameObject* po = GameObject::Create("Popup", canvas);
  auto* popup = po->AddComponent<UiPopup>();
  popup->color = Color(1, 0, 0, 1);
  auto* inner = Add<UiButton>("Inner", {0, -300}, {300, 150}, po);
  int innerClicks = 0;
  inner->onClick.Subscribe([&] { ++innerClicks; });
  Frame();
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0);  // the popup covers the screen
  EXPECT_GT(At(Screen({500, 300})).r, 200);

  popup->alpha = 0.5f;
  Frame();
  const Rgb half = At(Screen({500, 300}));
  EXPECT_NEAR(half.r, 128, 20);
  Tap(Screen({0, -300}));
  EXPECT_EQ(innerClicks, 1);

  popup->interactable = false;  // the inner button stops answering, the popup still blocks
  Tap(Screen({0, -300}));
  EXPECT_EQ(innerClicks, 1);
  // Touches see the interface as it was drawn last frame: changes count from the next frame.
  popup->alpha = 0;  // invisible: touches go through
  Frame();
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1);
  popup->alpha = 1;
  popup->Hide();
  Frame();
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, ScrollListScrollsByDragWithoutClickingARow) {
  auto* list = Add<UiScrollList>("List", {0, 0}, {400, 400});
  std::vector<int> clicked;
  for (int i = 0; i < 8; ++i) {
    auto* row = Add<UiButton>("Row" + std::to_string(i), {0, 0}, {0, 120}, list->gameObject());
    row->label = std::to_string(i);
    row->onClick.Subscribe([&clicked, i] { clicked.push_back(i); });
  }
  auto* slider = Add<UiSlider>("Depth", {600, 0}, {600, 90});
  slider->SetValueWithoutNotify(0.3f);
  auto* sw = Add<UiToggle>("Sound", {600, 200}, {420, 90});
  sw->label = "Sound";
  sw->showCheckmark = true;
  sw->SetIsOnWithoutNotify(true);
  auto* tab = Add<UiToggle>("Tab", {600, -200}, {200, 120});
  tab->label = "Guns";
  tab->SetIsOnWithoutNotify(true);
  auto* title = Add<UiText>("Title", {-600, 400}, {600, 100});
  title->text = "Items";
  title->fontSize = 64;
  Frames(2);
  Save("gallery");
  EXPECT_GT(list->maxScroll(), 0.0f);
  // Rows from the top: padding 12, 120 tall, 12 apart (reference pixels).
  Tap(Screen({0, 200 - 12 - 60}));
  EXPECT_EQ(clicked, std::vector<int>{0});
  clicked.clear();
  TouchInput::Get().ScriptDrag(Screen({0, -150}), Screen({0, 100}), 0.1f);
  Frames(10);
  EXPECT_TRUE(clicked.empty());
  EXPECT_GT(list->scroll(), 80.0f);
  // Rows moved up with the content: what is under the top of the list now is a later row.
  Tap(Screen({0, 200 - 12 - 60}));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_GE(clicked[0], 1);
}

TEST_F(UiFixture, PointerAreaReportsDownDragUpAndTheEndOfADrag) {
  auto* area = Add<UiPointerArea>("Slot", {0, 0}, {200, 200});
  std::vector<std::string> events;
  area->onPointerDown.Subscribe([&](const UiPointerEvent& e) { events.push_back("down " + std::to_string(int(e.position.x))); });
  area->onDrag.Subscribe([&](const UiPointerEvent&) {
    if (events.back() != "drag") events.push_back("drag");
  });
  area->onPointerUp.Subscribe([&](const UiPointerEvent& e) { events.push_back("up " + std::to_string(int(e.position.x))); });
  area->onEndDrag.Subscribe([&](const UiPointerEvent& e) { events.push_back("end " + std::to_string(int(e.position.x))); });
  Frame();
  // Dragged out of the area into the scene: the interface keeps the finger to the end.
  TouchInput::Get().ScriptDrag(Screen({0, 0}), Screen({600, 0}), 0.1f);
  Frames(4);
  EXPECT_EQ(Input::touchCount(), 0);
  Frames(6);
  EXPECT_EQ(events, (std::vector<std::string>{"down 480", "drag", "up 780", "end 780"}));

  // A tap, and a finger that wanders less than the threshold, end no drag.
  events = {"-"};
  Tap(Screen({0, 0}));
  Frames(4);
  TouchInput::Get().ScriptDrag(Screen({0, 0}), Screen({16, 0}), 0.1f);  // 8 pixels
  Frames(10);
  EXPECT_EQ(events, (std::vector<std::string>{"-", "down 480", "up 480", "down 480", "drag", "up 488"}));
}

TEST_F(UiFixture, PanelsSlideWithTheTweenAndImagesShowTheirTexture) {
  auto* panel = Add<UiPanel>("Panel", {-80, 0}, {300, 300});
  panel->slideDuration = 0.2f;
  panel->SlideTo({550, 0});
  Frame(0.1f);
  EXPECT_TRUE(panel->sliding());
  EXPECT_GT(panel->anchoredPosition.x, -80.0f);
  EXPECT_LT(panel->anchoredPosition.x, 550.0f);
  Frames(12);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 550.0f);
  panel->SlideTo({150, 0});  // the same tween replays to a new end
  Frames(15);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, 150.0f);

  auto* img = Add<UiImage>("Icon", {-400, 0}, {100, 100});
  std::vector<uint8_t> blue(4 * 4 * 4);
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  img->sprite.Set(Texture::FromPixels(4, 4, blue));
  Frame();
  const Rgb c = At(Screen({-400, 0}));
  EXPECT_GT(c.b, 200);
  EXPECT_LT(c.r, 40);
}

TEST_F(UiFixture, ControlsArePressedByName) {
  int clicks = 0;
  Add<UiButton>("ButtonPlay", {300, 200}, {200, 100})->onClick.Subscribe([&] { ++clicks; });
  Frame();
  EXPECT_EQ(UiSystem::Get().FindControl("Canvas/ButtonPlay"), UiSystem::Get().FindControl("ButtonPlay"));
  EXPECT_TRUE(UiSystem::Get().Press("ButtonPlay"));
  Frames(3);
  EXPECT_EQ(clicks, 1);
  LogCapture log;
  EXPECT_FALSE(UiSystem::Get().Press("ButtonNope"));
  EXPECT_TRUE(log.Contains("ui: no control named \"ButtonNope\" on screen"));
}

TEST(UiFonts, ASystemTrueTypeFontIsFound) {
  const std::string font = UiSystem::FindSystemFont();
  ASSERT_FALSE(font.empty());
  EXPECT_EQ(std::filesystem::path(font).extension(), ".ttf");
}

TEST_F(UiFixture, ScenarioUiStepPressesANamedControl) {
  const auto* kind = Orvik::App::FindScenarioStep("ui");
  ASSERT_TRUE(kind);
  EXPECT_FALSE(kind->validate(nlohmann::json::parse(R"({"at": 3.0, "ui": "ButtonPlay"})")));
  EXPECT_TRUE(kind->validate(nlohmann::json::parse(R"({"at": 3.0, "ui": 4})")));
  EXPECT_TRUE(kind->validate(nlohmann::json::parse(R"({"at": 3.0, "ui": ""})")));

  auto* t = Add<UiToggle>("ToggleSound", {0, 0}, {200, 100});
  Frame();
  const auto step = nlohmann::json::parse(R"({"at": 3.0, "ui": "ToggleSound"})");
  Orvik::App::ScenarioRunner runner;
  Orvik::App::StepContext ctx{step["ui"], step, 0, runner, {}};
  kind->run(ctx);
  Frames(3);
  EXPECT_TRUE(t->isOn());
}

TEST_F(UiFixture, ClickHandlersMayAddAndRemoveControls) {
  auto* open = Add<UiButton>("Open", {0, 0}, {300, 150});
  UiButton* added = nullptr;
  open->onClick.Subscribe([&] {
    for (int i = 0; i < 50; ++i) added = Add<UiButton>("Added" + std::to_string(i), {0, 300}, {300, 150});
    World::Destroy(open->gameObject());
  });
  Frame();
  Tap(Screen({0, 0}));
  Frame();
  EXPECT_EQ(UiSystem::Get().FindControl("Open"), nullptr);
  EXPECT_EQ(UiSystem::Get().FindControl("Added49"), added);
}

// A one-line label longer than its box is set smaller, so it shows whole inside the box instead
// of being cut off at the box's edges: the same label in a box wide enough is drawn at full size.
TEST_F(UiFixture, ALabelLongerThanItsBoxShrinksToFit) {
  for (float y : {0.f, 200.f}) {
    auto* t = Add<UiText>("Title", {0, y}, {y == 0 ? 160.f : 1200.f, 60});
    t->text = "EXPLOSIVES AND MORE";
    t->fontSize = 48;
  }
  Frame();
  struct Extent {
    int minX = 960, maxX = -1, minY = 540, maxY = -1;
  };
  auto lit = [&](float y0, float y1) {
    Extent e;
    for (int x = 0; x < 960; ++x)
      for (int y = int(y0); y < int(y1); ++y)
        if (At({float(x), float(y)}).r > 120) {
          e.minX = std::min(e.minX, x), e.maxX = std::max(e.maxX, x);
          e.minY = std::min(e.minY, y), e.maxY = std::max(e.maxY, y);
        }
    return e;
  };
  const Extent narrow = lit(255, 286), wide = lit(355, 386);
  // The narrow box spans x 440..520 on screen (reference 160 wide at scale 0.5).
  EXPECT_GE(narrow.minX, 440);
  EXPECT_LE(narrow.maxX, 520);
  EXPECT_GT(wide.maxX - wide.minX, 120) << "at full size the label is longer than the box";
  EXPECT_LT(narrow.maxY - narrow.minY, wide.maxY - wide.minY) << "set smaller, not cut";
  EXPECT_GT(narrow.maxX - narrow.minX, (wide.maxX - wide.minX) / 4) << "and still fills most of its box";
}

// A picture file shows the right way up: red at the top of the file is at the top on screen.
TEST_F(UiFixture, PictureFilesShowTheRightWayUp) {
  std::vector<uint8_t> rgba(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>(y * 8 + x) * 4];
      p[0] = y < 4 ? 255 : 0;  // the file's first rows are its top
      p[1] = 0;
      p[2] = y < 4 ? 0 : 255;
    }
  const auto file = std::filesystem::temp_directory_path() / ("orvik-ui-updown-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(RenderSystem::WritePng(file, 8, 8, rgba));
  auto* img = Add<UiImage>("Picture", {0, 0}, {240, 240});
  img->sprite.path = file.string();
  Frame();
  const Rgb top = At(Screen({0, 80})), bottom = At(Screen({0, -80}));
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 40);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 40);
  std::filesystem::remove(file);
}
