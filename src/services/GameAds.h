#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "services/AdsProvider.h"
#include "services/UMP.h"  // the boot screen waits on the consent flow the ads start with

namespace Orvik::Controller {

// The ads service: loads and shows full-screen, app-open, native and banner ads through the
// ads provider, paced so that interstitials come at most once every time_inter_ad real seconds.
// One persistent instance. The operations are static and do nothing without an instance, so
// menus and controllers call them without caring whether ads run in this build or scene.
// The stored switch "ads" (absent: on) turns every showing off.
class GameAds : public Engine::Component {
  ORVIK_COMPONENT(GameAds)
 public:
  bool _initialize = false;    // the provider has started
  bool _initializing = false;  // it is starting
  bool _checkUMP = true;       // gather consent before ads start
  std::string _adOpenId = "house-app-open";
  std::string _adBannerId = "house-banner";
  std::string _adInterId = "house-interstitial";
  std::string _adInterOpenId = "house-interstitial-open";
  std::string _adNativeBannerId = "house-native";
  bool isSkipOpenAdAfterIntersAd = true;
  std::shared_ptr<FullScreenAd> _appOpenAd;
  double _expireTimeAppOpen = 0;  // real seconds since start-up
  std::function<void(bool)> onAppOpenCallback;
  bool _appOpenLoaded = false;
  bool _justShowInterAd = false;  // a full-screen ad was just shown by the game
  std::unique_ptr<BannerView> _bannerView;
  std::shared_ptr<FullScreenAd> _interstitialAd;
  float time_inter_ad = 60;
  double time_count_inter_ad = 0;  // the pacing mark, real seconds since start-up
  double time_count_wait = 0;      // credit carried over from earlier scene loads
  std::shared_ptr<FullScreenAd> _interstitialOpenAd;
  bool _interstitialOpenLoaded = false;
  int countLoadFailed = 0;
  std::shared_ptr<NativeAd> _nativeBannerAd;
  std::function<void(std::shared_ptr<NativeAd>)> OnLoadNativeBannerAd;

  static void DeclareFields(auto& f) {
    f("_initialize", &GameAds::_initialize)("_initializing", &GameAds::_initializing)("_checkUMP", &GameAds::_checkUMP)(
        "_adOpenId", &GameAds::_adOpenId)("_adBannerId", &GameAds::_adBannerId)("_adInterId", &GameAds::_adInterId)(
        "_adInterOpenId", &GameAds::_adInterOpenId)("_adNativeBannerId", &GameAds::_adNativeBannerId)(
        "isSkipOpenAdAfterIntersAd", &GameAds::isSkipOpenAdAfterIntersAd)(
        "_expireTimeAppOpen", &GameAds::_expireTimeAppOpen)("_appOpenLoaded", &GameAds::_appOpenLoaded)(
        "_justShowInterAd", &GameAds::_justShowInterAd)("time_inter_ad", &GameAds::time_inter_ad)(
        "time_count_inter_ad", &GameAds::time_count_inter_ad)("time_count_wait", &GameAds::time_count_wait)(
        "_interstitialOpenLoaded", &GameAds::_interstitialOpenLoaded)("countLoadFailed", &GameAds::countLoadFailed);
  }

  static constexpr const char* kAdsSwitchKey = "ads";
  static constexpr double kAppOpenLifetime = 4 * 3600.0;
  static constexpr int kNativeRetries = 5;
  static constexpr float kNativeRetryDelay = 3.0f;

  static GameAds* Get();
  // The stored switch: ads are shown unless it is stored as 0.
  static bool AdsEnabled();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Before Start: a phone build (or a test) plugs its own SDK in.
  void SetProvider(std::unique_ptr<AdsProvider> provider);
  AdsProvider* provider() const { return provider_.get(); }

  static bool Initialize();
  static void RequestConsentUMP();
  static void InitAd();
  // The end of the boot screen: the interstitial and the app-open ad start loading (once the
  // provider has started, if it has not yet).
  static void DelayLoadAd();

  static void LoadInterstitialAd();
  static void ShowInterstitialAd();
  static void StartCountInterAd(bool is_first_time);
  static void ResetTimeInterAd();

  static void LoadInterstitialOpenAd();
  static void ShowInterstitialOpenAd();
  static bool IsInterstitialOpenLoaded();
  static bool IsInterstitialOpenAvaiable();

  static void LoadAppOpenAd();
  static void ShowAppOpenAd(std::function<void(bool)> callback);
  static bool IsOpenAdAvailable();
  static bool IsOpenAdLoaded();

  static void CreateBannerView();
  static void DestroyBannerView();
  static void LoadBanner();
  static void ShowBanner();
  static void HideBanner();

  static void ShowNativeBanner(bool createNew);
  static void LoadNativeBanner();

 private:
  static double Now();
  AdRequest Request() const;
  // Provider answers come here first: they run on the main thread, while this service lives.
  std::function<void()> OnMain(std::function<void(GameAds&)> work);
  void OnConsentCallback(bool value);
  void InitDone();

  std::shared_ptr<AdsProvider> provider_;
  bool delayLoadPending_ = false;
};

}  // namespace Orvik::Controller
