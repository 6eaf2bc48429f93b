// The consent flow from a fresh start to ads starting (or not), with the game's own form, and
// the privacy options form from the settings button.
#include "ServicesFixture.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiToggle.h"
#include "services/PrivacyOptionsButton.h"

namespace ServicesTest {
namespace {

class ConsentTest : public ServicesFixture {
 public:
  // Looks up the current instance, for tests that do not keep the pointer from AddComponent.
  static UMP* Ump() { return UMP::Instance(); }
};

// One row of the flow test: the stored status and geography go in, and the remaining fields are
// what must come out.
struct ConsentCase {
  const char* name;
  int storedStatus;    // -1: nothing stored
  int debugGeography;  // 0 none, 2 outside the EEA
  bool formShown;
  bool adsStart;
  bool unknownError;
  const char* line;  // a line the flow logs
};

TEST_F(ConsentTest, TheFlowEndsWithAdsOnlyWhenConsentAllows) {
  const ConsentCase cases[] = {
      {"first start: the form asks", -1, 0, true, true, false, "UMP REQUIRED --> LOAD AND SHOW ConsentForm If Required"},
      {"answered before: no form", 3, 0, false, true, false,
       "UMP Update OBTAINED -- Consent has already been gathered or not required"},
      {"outside the EEA: nothing to ask", -1, 2, false, true, false, "UMP NOTREQUIRED --> LOAD AND SHOW SUCCESS"},
      {"an unreadable stored answer: the flow ends without ads", 7, 0, false, false, true,
       "UMP UNKNOWN --> The stored consent answer is unreadable (consent_status = 7); it has been cleared."},
  };
  for (const ConsentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest already runs SetUp before the body and TearDown after it, so with the calls in
    // this loop each of them runs twice in a row once. Both must stand that.
    SetUp();
    // With -1 the key is not written at all, which is how the first start differs from a stored
    // status of 0.
    if (c.storedStatus >= 0) Settings::SetInt(HouseConsentProvider::kStatusKey, c.storedStatus);
    // A new capture for each row keeps a line logged by an earlier row from satisfying this one.
    // It is opened before the components exist, so their first messages are caught too.
    LogCapture log;
    GameObject* o = GameObject::Create("AdServices");
    UMP* ump = o->AddComponent<UMP>();
    ump->debugGeography = c.debugGeography;
    GameAds* ads = o->AddComponent<GameAds>();
    ads->SetProvider(std::make_unique<HouseAdsProvider>());
    Frames(4);
    EXPECT_TRUE(log.Contains("UMP UNKNOWN --> UPDATE"));
    EXPECT_EQ(Shown("ButtonConsentAcceptAll"), c.formShown);
    if (c.formShown) {
      // The boot screen waits on this.
      Frames(30);
      // After 30 more frames without an answer the flow is still unfinished and ads are still off,
      // so waiting alone never counts as consent.
      EXPECT_FALSE(ump->Initialize());
      EXPECT_FALSE(ads->_initialize);
      EXPECT_FALSE(Shown("ButtonConsentClose")) << "the first answer cannot be skipped";
      ASSERT_TRUE(Press("ButtonConsentConfirm"));
      Frames(3);
      EXPECT_FALSE(Shown("ButtonConsentAcceptAll"));
      EXPECT_TRUE(log.Contains("UMP OBTAINED --> LOAD AND SHOW SUCCESS"));
      EXPECT_TRUE(log.Contains("OnConsentCallback "));
      EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kStatusKey), 3);
      // The fallback of -1 tells a stored 0 from a missing key; with a fallback of 0 this check
      // would pass even if nothing had been saved.
      EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kPersonalizedKey, -1), 0) << "confirmed with both off";
    }
    Frames(3);
    EXPECT_TRUE(log.Contains(c.line));
    // Finishing and starting ads are separate results: with the stored status 7 the flow finishes,
    // yet ads stay off and the error flag is set.
    EXPECT_TRUE(ump->Initialize()) << "the flow always finishes";
    EXPECT_FALSE(ump->isChecking);
    EXPECT_EQ(ump->HasUnknownError, c.unknownError);
    EXPECT_EQ(ads->_initialize, c.adsStart);
    TearDown();
  }
}

TEST_F(ConsentTest, ASecondCheckWhileOneRunsIsRefused) {
  LogCapture log;
  GameObject* o = GameObject::Create("AdServices");
  UMP* ump = o->AddComponent<UMP>();
  GameAds* ads = o->AddComponent<GameAds>();
  ads->SetProvider(std::make_unique<HouseAdsProvider>());
  Frames(4);
  ASSERT_TRUE(ump->isChecking);
  // The first check is still waiting on its open form. The second request must only log its
  // refusal, and the form must still take the answer and finish the first check.
  GameAds::RequestConsentUMP();
  Frames(2);
  EXPECT_TRUE(log.Contains("UMP REQUIRED CHECKING"));
  ASSERT_TRUE(Press("ButtonConsentAcceptAll"));
  Frames(3);
  EXPECT_TRUE(ump->Initialize());
  EXPECT_TRUE(ads->_initialize);
  EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kPersonalizedKey), 1);
  EXPECT_FALSE(ads->provider() == nullptr);
}

TEST_F(ConsentTest, ThePrivacyButtonReopensTheChoicesAndKeepsTheNewOnes) {
  // A stored status of 3 lets the start-up flow finish without a form, so the form seen later can
  // only come from the privacy button. Both choices start at 1 so that a change to one of them
  // shows.
  Settings::SetInt(HouseConsentProvider::kStatusKey, 3);
  Settings::SetInt(HouseConsentProvider::kPersonalizedKey, 1);
  Settings::SetInt(HouseConsentProvider::kMeasurementKey, 1);
  GameObject* o = GameObject::Create("AdServices");
  o->AddComponent<UMP>();
  o->AddComponent<GameAds>()->SetProvider(std::make_unique<HouseAdsProvider>());
  Frames(4);
  ASSERT_TRUE(Ump()->Initialize());
  // A settings popup's button, as the popup carries it.
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<UiCanvas>();
  GameObject* privacy = GameObject::Create("ButtonPrivacy", canvas);
  auto* button = privacy->AddComponent<UiButton>();
  button->label = "PRIVACY";
  privacy->AddComponent<Orvik::Controller::PrivacyOptionsButton>();
  Frames(2);
  EXPECT_TRUE(button->interactable);
  ASSERT_TRUE(Press("ButtonPrivacy"));
  ASSERT_TRUE(Shown("ButtonConsentClose")) << "the privacy form can be left as it is";
  // The cast gives null both when the control is missing and when it is not a toggle, so the check
  // below covers both.
  auto* personalized = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("TogglePersonalized"));
  ASSERT_NE(personalized, nullptr);
  EXPECT_TRUE(personalized->isOn()) << "it opens on the stored choices";
  Shot("privacy_options.png");
  // Flips only the personalized choice, from 1 to 0. Measurement is left alone and must still be 1
  // after confirming, which shows that the form saves each toggle separately.
  ASSERT_TRUE(Press("TogglePersonalized"));
  ASSERT_TRUE(Press("ButtonConsentConfirm"));
  EXPECT_FALSE(Shown("ButtonConsentConfirm"));
  EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kPersonalizedKey), 0);
  EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kMeasurementKey), 1);
  EXPECT_TRUE(HouseConsentProvider::PersonalizedAllowed() == false);
  // The choices survive a restart of the settings store.
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt(HouseConsentProvider::kPersonalizedKey), 0);
}

TEST_F(ConsentTest, TheConsentFormLooksTheWayThePlayerSeesIt) {
  GameObject* o = GameObject::Create("AdServices");
  o->AddComponent<UMP>();
  o->AddComponent<GameAds>()->SetProvider(std::make_unique<HouseAdsProvider>());
  Frames(4);
  ASSERT_TRUE(Shown("ButtonConsentAcceptAll"));
  // Every control lies inside the screen, none on top of another.
  std::vector<UiRect> rects;
  // The first start's close button is absent, so these four are the controls to lay out. Each is
  // compared with those before it, which makes 0 + 1 + 2 + 3 = 6 pairs.
  for (const char* name : {"TogglePersonalized", "ToggleMeasurement", "ButtonConsentConfirm", "ButtonConsentAcceptAll"}) {
    UiElement* e = UiSystem::Get().FindControl(name);
    ASSERT_NE(e, nullptr) << name;
    const UiRect r = e->screenRect();
    EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= kW && r.max.y <= kH) << name;
    // Two rectangles overlap only if they do so on both axes. The comparisons are strict, so
    // controls that share an edge pass: one ending at x = 10 and one starting at 10 do not
    // overlap.
    for (const UiRect& other : rects)
      EXPECT_FALSE(r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y && other.min.y < r.max.y)
          << name;
    // Added after the loop, since a rectangle compared with itself would count as an overlap.
    rects.push_back(r);
  }
  Shot("consent_form.png");
}

}  // namespace
}  // namespace ServicesTest
