// Ads as the player meets them: house cards paced at most once a minute across scene loads,
// app-open cards on returning to the game, the native panel and its retries.
#include "ServicesFixture.h"
#include "services/InGameNativeBannerAd.h"

namespace ServicesTest {
namespace {

using Orvik::Helper::InGameNativeBannerAd;

class GameAdsTest : public ServicesFixture {};

// One step of a pacing story: wait so many real seconds, then do something.
enum class Act { FirstLoad, SceneLoad, Request, Close, AdsOff, AdsOn };
struct Beat {
  double wait;
  Act act;
  bool cardAfter;  // a house card is on screen afterwards
};
struct PacingCase {
  const char* name;
  std::vector<Beat> beats;
};

TEST_F(GameAdsTest, InterstitialsComeAtMostOnceAMinuteCountingSceneLoads) {
  const PacingCase cases[] = {
      {"two requests 30 s apart show one card",
       {{0, Act::FirstLoad, false}, {61, Act::Request, true}, {1, Act::Close, false}, {30, Act::Request, false},
        {31, Act::Request, true}}},
      {"nothing in the first minute",
       {{0, Act::FirstLoad, false}, {5, Act::Request, false}, {50, Act::Request, false}, {6, Act::Request, true}}},
      {"later scene loads keep the time already played",
       {{0, Act::FirstLoad, false}, {40, Act::SceneLoad, false}, {21, Act::Request, true}}},
      {"a first load forgets what came before",
       {{0, Act::FirstLoad, false}, {50, Act::SceneLoad, false}, {5, Act::FirstLoad, false}, {20, Act::Request, false},
        {41, Act::Request, true}}},
      {"a closed card starts the minute again whatever was carried over",
       {{0, Act::FirstLoad, false}, {40, Act::SceneLoad, false}, {30, Act::Request, true}, {0, Act::Close, false},
        {59, Act::Request, false}, {2, Act::Request, true}}},
      {"the ads switch holds them back",
       {{0, Act::FirstLoad, false}, {0, Act::AdsOff, false}, {61, Act::Request, false}, {0, Act::AdsOn, false},
        {0, Act::Request, true}}},
  };
  for (const PacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    StartAds();
    int i = 0;
    for (const Beat& b : c.beats) {
      SCOPED_TRACE("beat " + std::to_string(i++));
      if (b.wait > 0) Wait(b.wait);
      switch (b.act) {
        case Act::FirstLoad: GameAds::StartCountInterAd(true); break;
        case Act::SceneLoad: GameAds::StartCountInterAd(false); break;
        case Act::Request: GameAds::ShowInterstitialAd(); break;
        case Act::Close: ASSERT_TRUE(Press("ButtonHouseClose")); break;
        case Act::AdsOff: Settings::SetInt(GameAds::kAdsSwitchKey, 0); break;
        case Act::AdsOn: Settings::SetInt(GameAds::kAdsSwitchKey, 1); break;
      }
      Frames(2);
      EXPECT_EQ(CardShown(), b.cardAfter);
    }
    TearDown();
  }
}

TEST_F(GameAdsTest, ACardShowsATipAndItsCloseButtonEndsIt) {
  LogCapture log;
  GameAds* ads = StartAds();
  GameAds::StartCountInterAd(true);
  Wait(61);
  GameAds::ShowInterstitialAd();
  ASSERT_TRUE(CardShown());
  // A second request while it is up shows nothing more.
  GameAds::ShowInterstitialAd();
  GameObject* card = nullptr;
  World::Get().ForEachObject([&](GameObject& o) {
    if (o.name() == "HouseCard") card = card ? card : &o;
  });
  ASSERT_NE(card, nullptr);
  auto* headline = card->Find("Card/Panel/Headline")->GetComponent<UiText>();
  EXPECT_FALSE(headline->text.empty());
  bool fromDeck = false;
  for (const HouseCard& c : HouseAdsProvider::DefaultDeck()) fromDeck |= c.headline == headline->text;
  EXPECT_TRUE(fromDeck) << headline->text;
  Shot("house_card.png");
  // The call to action closes it as well as the X does; a fresh card is loaded for next time.
  ASSERT_TRUE(Press("ButtonHouseAction"));
  EXPECT_FALSE(CardShown());
  EXPECT_TRUE(log.Contains("Showing interstitial ad."));
  EXPECT_TRUE(log.Contains("Interstitial Ad full screen content closed."));
  ASSERT_TRUE(ads->_interstitialAd);
  EXPECT_TRUE(ads->_interstitialAd->CanShowAd());
  EXPECT_TRUE(ads->_justShowInterAd);
}

TEST_F(GameAdsTest, WithoutCardsTheGameGoesOnWithoutAds) {
  LogCapture log;
  GameAds* ads = StartAds({});
  EXPECT_TRUE(ads->_initialize);
  EXPECT_TRUE(GameAds::IsInterstitialOpenLoaded()) << "the attempt counts, success or not";
  EXPECT_FALSE(GameAds::IsInterstitialOpenAvaiable());
  EXPECT_TRUE(log.Contains("Interstitial ad failed to load an ad with error : Code 3 : No fill."));
  GameAds::StartCountInterAd(true);
  Wait(61);
  GameAds::ShowInterstitialAd();
  EXPECT_FALSE(CardShown());
  EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet."));
}

TEST_F(GameAdsTest, TheOpeningCardWaitsForTheBootAndIsNotReloaded) {
  GameAds* ads = StartAds();
  ASSERT_TRUE(GameAds::IsInterstitialOpenAvaiable());
  GameAds::ShowInterstitialOpenAd();
  ASSERT_TRUE(CardShown());
  EXPECT_TRUE(ads->_justShowInterAd);
  ASSERT_TRUE(Press("ButtonHouseClose"));
  EXPECT_FALSE(GameAds::IsInterstitialOpenAvaiable());
  GameAds::ShowInterstitialOpenAd();
  EXPECT_FALSE(CardShown());
}

TEST_F(GameAdsTest, ReturningToTheGameShowsTheAppOpenCardUnlessAnInterstitialJustShowed) {
  LogCapture log;
  StartAds();
  GameAds::StartCountInterAd(true);
  Wait(61);
  GameAds::ShowInterstitialAd();
  ASSERT_TRUE(Press("ButtonHouseClose"));
  World::Get().SetPaused(true);
  World::Get().SetPaused(false);
  EXPECT_FALSE(CardShown()) << "right after an interstitial the return shows nothing";
  EXPECT_TRUE(log.Contains("App State changed to : Background"));
  EXPECT_TRUE(log.Contains("App State changed to : Foreground"));
  World::Get().SetPaused(true);
  World::Get().SetPaused(false);
  ASSERT_TRUE(CardShown()) << "the next return does";
  EXPECT_TRUE(log.Contains("Showing app open ad."));
  // Its close starts the interstitials' minute again and loads a fresh one.
  ASSERT_TRUE(Press("ButtonHouseClose"));
  EXPECT_TRUE(log.Contains("App open ad full screen content closed."));
  EXPECT_TRUE(GameAds::IsOpenAdAvailable());
  Wait(30);
  GameAds::ShowInterstitialAd();
  EXPECT_FALSE(CardShown());
  // Asked for directly, the callback hears how it went.
  std::optional<bool> closed;
  GameAds::ShowAppOpenAd([&](bool ok) { closed = ok; });
  ASSERT_TRUE(Press("ButtonHouseClose"));
  EXPECT_EQ(closed, std::optional<bool>(true));
}

TEST_F(GameAdsTest, AnAppOpenCardOlderThanFourHoursIsNotShown) {
  StartAds();
  ASSERT_TRUE(GameAds::IsOpenAdAvailable());
  Wait(GameAds::kAppOpenLifetime + 1);
  EXPECT_FALSE(GameAds::IsOpenAdAvailable());
  World::Get().SetPaused(true);
  World::Get().SetPaused(false);
  EXPECT_FALSE(CardShown());
  // Asking for it anyway reloads it and reports that nothing was shown.
  std::optional<bool> shown;
  GameAds::ShowAppOpenAd([&](bool ok) { shown = ok; });
  EXPECT_EQ(shown, std::optional<bool>(false));
  Frames(2);
  EXPECT_TRUE(GameAds::IsOpenAdAvailable());
}

TEST_F(GameAdsTest, NativeLoadsRetryFiveTimesThenWaitForTheNextAsk) {
  LogCapture log;
  StartAds({});
  GameAds::ShowNativeBanner(false);
  Frames(2);
  WaitGame(40);
  EXPECT_EQ(log.Count("LoadNativeBanner "), 6) << "the first ask and five retries, 3 s apart";
  EXPECT_TRUE(log.Contains("Native ad failed to load: 3 : No fill."));
  GameAds::ShowNativeBanner(false);
  Frames(2);
  WaitGame(5);
  EXPECT_EQ(log.Count("LoadNativeBanner "), 8) << "a new ask starts the count again";
}

TEST_F(GameAdsTest, TheNativePanelShowsATipAndItsClickStartsTheMinuteAgain) {
  LogCapture log;
  StartAds();
  GameObject* root = Templates::Instantiate("native_banner");
  ASSERT_NE(root, nullptr);
  auto* panel = root->GetComponentInChildren<InGameNativeBannerAd>(true);
  ASSERT_NE(panel, nullptr);
  Frames(2);
  EXPECT_FALSE(Shown("ButtonNativeAd")) << "hidden until asked";
  panel->ShowNativeBannerAd();
  Frames(2);
  ASSERT_TRUE(Shown("ButtonNativeAd"));
  EXPECT_FALSE(panel->txtAdHeadline->text.empty());
  EXPECT_EQ(panel->txtAdvertiser->text, HouseAdsProvider::kAdvertiser);
  EXPECT_TRUE(log.Contains("[AdsController] Native ads impression!!!!"));
  Shot("native_panel.png");
  const std::string first = panel->txtAdHeadline->text;
  // A click asks for a fresh ad and holds the next interstitial back a minute.
  GameAds::StartCountInterAd(true);
  Wait(61);
  ASSERT_TRUE(Press("ButtonNativeAd"));
  EXPECT_TRUE(log.Contains("[AdsController] Native ads clicked!!"));
  EXPECT_NE(panel->txtAdHeadline->text, first);
  GameAds::ShowInterstitialAd();
  EXPECT_FALSE(CardShown());
  // While shown it refreshes every 45 s of game time; hidden, it stops.
  const int asked = log.Count("LoadNativeBanner ");
  WaitGame(46);
  EXPECT_EQ(log.Count("LoadNativeBanner "), asked + 1);
  // The ads switch turned off in settings takes it down, and it asks for no more.
  Settings::SetInt(GameAds::kAdsSwitchKey, 0);
  EXPECT_FALSE(Shown("ButtonNativeAd"));
  WaitGame(46);
  EXPECT_EQ(log.Count("LoadNativeBanner "), asked + 1);
}

}  // namespace
}  // namespace ServicesTest
