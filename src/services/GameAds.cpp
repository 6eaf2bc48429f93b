/*
 * Runs the game's ads on one persistent instance: it gathers consent, starts the provider, then
 * loads, shows and paces full-screen, app-open, banner and native ads. Start leads through
 * RequestConsentUMP or straight to InitAd, and InitDone then starts the first load and any load
 * that DelayLoadAd had to put off. The static methods find the instance through Get() and do
 * nothing without one. Provider answers are queued with MainThreadDispatcher, and those that need
 * the instance check that it still exists before they change its state. Interstitial pacing rests
 * on time_count_inter_ad and time_count_wait, which scene changes, closed ads and clicks adjust.
 */
#include "services/GameAds.h"

#include "common/GameUtils.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "services/HouseConsentProvider.h"
#include "services/MainThreadDispatcher.h"
#include "services/UMP.h"

namespace Orvik::Controller {

using Engine::Log;

namespace {
// Set by the first instance to wake and cleared by that same instance in OnDestroy; Awake, Start,
// OnDestroy and OnApplicationPause compare against it so that a duplicate stays inert.
Engine::Ref<GameAds> ads;
}

GameAds* GameAds::Get() { return ads.Get(); }

// Read from storage at each call, so a changed switch counts from the next showing. Any value but
// 0 means on.
bool GameAds::AdsEnabled() { return Orvik::Utils::GameUtils::GetIntLocal(kAdsSwitchKey) != 0; }

// Unscaled time keeps the pacing and the app-open lifetime in real seconds even when the game
// slows or stops its own clock.
double GameAds::Now() { return Engine::Time::unscaledTime(); }

void GameAds::Awake() {
  if (GameAds* other = ads.Get(); other && other != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  ads = this;
  Engine::World::DontDestroyOnLoad(gameObject());
  MainThreadDispatcher::Install();
}

void GameAds::Start() {
  // A duplicate must not begin a second consent flow if its Start still runs after Awake asked for
  // its removal.
  if (ads.Get() != this) return;
  if (_checkUMP)
    RequestConsentUMP();
  else
    InitAd();
}

void GameAds::OnDestroy() {
  // A duplicate leaves here, so its removal neither touches the live ads nor clears the reference
  // to the real instance.
  if (ads.Get() != this) return;
  for (auto* ad : {&_interstitialAd, &_appOpenAd, &_interstitialOpenAd})
    if (*ad) (*ad)->Destroy();
  if (_nativeBannerAd) _nativeBannerAd->Destroy();
  if (_bannerView) _bannerView->Destroy();
  ads.Reset();
}

// InitAd calls the provider's Initialize once per instance, so a provider set after that would
// never be initialised by it.
void GameAds::SetProvider(std::unique_ptr<AdsProvider> provider) { provider_ = std::move(provider); }

// Built anew for each load, so a changed consent choice takes effect with the next request; an ad
// already loaded keeps the terms it was requested with.
AdRequest GameAds::Request() const {
  AdRequest r;
  r.nonPersonalized = !HouseConsentProvider::PersonalizedAllowed();
  return r;
}

// Wraps work so that the provider may call it from any thread. Whether the service still lives is
// tested when the queued work runs, not when the answer arrives, because the service can be
// destroyed in between.
std::function<void()> GameAds::OnMain(std::function<void(GameAds&)> work) {
  Engine::Ref<GameAds> self(this);
  return [self, work = std::move(work)] {
    MainThreadDispatcher::Enqueue([self, work] {
      if (GameAds* me = self.Get()) work(*me);
    });
  };
}

// ---- Start-up ----

bool GameAds::Initialize() { return Get() && Get()->_initialize; }

// Hands the consent flow two ways to start ads: the consentSuccess routine and
// OnConsentCallback(true). Both end in InitAd, whose guard lets the first one through and turns
// the second into a no-op. The routine runs on the UMP component, so the callback holds a Ref and
// checks it before use.
void GameAds::RequestConsentUMP() {
  GameAds* a = Get();
  if (!a) return;
  UMP* ump = UMP::Instance();
  if (!ump) {
    Log::Error("UMP instance is missing: consent cannot be gathered, ads stay off");
    return;
  }
  Engine::Ref<GameAds> self(a);
  auto consentSuccess = [self]() -> Engine::Routine {
    Log::Info("ConsentSuccess ");
    InitAd();
    // The co_await makes this lambda a coroutine; without one it would be a plain function that
    // ends without returning its Engine::Routine.
    co_await Engine::NextFrame();
  };
  ump->StartRoutine(ump->DOGatherConsent(consentSuccess, [self](bool value) {
    if (GameAds* me = self.Get()) me->OnConsentCallback(value);
  }));
}

void GameAds::OnConsentCallback(bool value) {
  Log::Info("OnConsentCallback ");
  // Without consent (a failed or refused form) ads stay off this run.
  if (value) InitAd();
}

// Safe to call repeatedly: _initializing covers the wait for the provider's answer and _initialize
// the time after it. The default provider is created only if SetProvider has not supplied one.
void GameAds::InitAd() {
  GameAds* a = Get();
  if (!a || a->_initialize || a->_initializing) return;
  a->_initializing = true;
  if (!a->provider_) a->provider_ = CreateDefaultAdsProvider();
  a->provider_->Initialize(a->OnMain([](GameAds& me) { me.InitDone(); }));
}

void GameAds::InitDone() {
  _initializing = false;
  _initialize = true;
  LoadInterstitialOpenAd();
  // DelayLoadAd came before the provider was ready. _initialize is already true here, so this
  // second call goes on to load instead of setting the flag again.
  if (delayLoadPending_) {
    delayLoadPending_ = false;
    DelayLoadAd();
  }
}

void GameAds::DelayLoadAd() {
  GameAds* a = Get();
  if (!a) return;
  if (!a->_initialize) {
    a->delayLoadPending_ = true;
    return;
  }
  LoadInterstitialAd();
  LoadAppOpenAd();
}

// ---- Interstitial ----

void GameAds::LoadInterstitialAd() {
  GameAds* a = Get();
  if (!a || !a->provider_) return;
  // The old ad is destroyed before the new request, so there is no interstitial to show until the
  // answer arrives.
  if (a->_interstitialAd) {
    a->_interstitialAd->Destroy();
    a->_interstitialAd.reset();
  }
  Log::Info("Loading the interstitial ad.");
  Engine::Ref<GameAds> self(a);
  a->provider_->LoadFullScreen(
      FullScreenKind::Interstitial, a->_adInterId, a->Request(),
      [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        MainThreadDispatcher::Enqueue([self, ad, error] {
// From here on the code runs from the main-thread queue, so the fields need no lock. The ad and
// the error were copied into the queued work because the provider's callback has returned by now.
GameAds* me = self.Get();
          if (!me) return;
          if (error) {
            Log::Warning("Interstitial ad failed to load an ad with error : " + error->ToString());
            return;
          }
          if (!ad) {
            Log::Warning("Interstitial ad failed to load an ad 0 : no ad in the answer");
            return;
          }
          Log::Info("Interstitial ad loaded with response : " + ad->ResponseInfo());
          me->_interstitialAd = ad;
          // The handlers hold a Ref to the service and not the ad itself; capturing the shared_ptr
          // in the ad's own handler would make the ad keep itself alive. Closing fetches the next
          // ad and starts a full pacing interval.
          ad->OnAdFullScreenContentClosed = me->OnMain([](GameAds&) {
            Log::Info("Interstitial Ad full screen content closed.");
            LoadInterstitialAd();
            ResetTimeInterAd();
          });
          // Nothing was seen, so the pacing mark stays where it is and the replacement may be
          // shown as soon as it has loaded.
          auto failed = [](GameAds&, const AdError& e) {
            Log::Warning("Interstitial ad failed to open full screen content with error : " + e.ToString());
            LoadInterstitialAd();
          };
          // Queued by hand because OnMain only makes callbacks without arguments, and this one
          // must carry the error across.
          ad->OnAdFullScreenContentFailed = [self, failed](const AdError& e) {
            MainThreadDispatcher::Enqueue([self, failed, e] {
              if (GameAds* m = self.Get()) failed(*m, e);
            });
          };
        });
      });
}

void GameAds::ShowInterstitialAd() {
  GameAds* a = Get();
  if (!a || !AdsEnabled()) return;
  const double now = Now();
  // The time since the mark plus the carried credit must reach time_inter_ad. With a mark of 100,
  // a credit of 25 and an interval of 60, a call at 130 has 30 + 25 = 55 and is refused; at 135
  // the sum is 60 and the ad may show.
  if (a->time_inter_ad > now - (a->time_count_inter_ad - a->time_count_wait)) return;
  if (!a->_interstitialAd || !a->_interstitialAd->CanShowAd()) {
    Log::Warning("Interstitial ad is not ready yet.");
    return;
  }
  Log::Info("Showing interstitial ad.");
  // Set before Show so that the next return to the foreground, which may be caused by this very
  // ad, does not bring up an app-open ad on top.
  a->_justShowInterAd = true;
  a->_interstitialAd->Show();
}

// Moves the mark to now without losing the time already waited. With a mark of 100 and no credit,
// a call at 140 gives a credit of 40 and a mark of 140, so an interval of 60 still ends at 160.
// The first call drops the credit and starts from zero.
void GameAds::StartCountInterAd(bool is_first_time) {
  GameAds* a = Get();
  if (!a) return;
  const double now = Now();
  if (is_first_time)
    a->time_count_wait = 0;
  else
    a->time_count_wait += now - a->time_count_inter_ad;
  a->time_count_inter_ad = now;
}

// Starts a full interval, dropping the credit as well; keeping it would let the next interstitial
// come early.
void GameAds::ResetTimeInterAd() {
  GameAds* a = Get();
  if (!a) return;
  a->time_count_inter_ad = Now();
  a->time_count_wait = 0;
}

// ---- Opening interstitial ----

void GameAds::LoadInterstitialOpenAd() {
  GameAds* a = Get();
  if (!a || !a->provider_) return;
  if (a->_interstitialOpenAd) {
    a->_interstitialOpenAd->Destroy();
    a->_interstitialOpenAd.reset();
  }
  Log::Info("Loading the interstitial open ad.");
  Engine::Ref<GameAds> self(a);
  a->provider_->LoadFullScreen(FullScreenKind::Interstitial, a->_adInterOpenId, a->Request(),
                               [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
                                 MainThreadDispatcher::Enqueue([self, ad, error] {
                                   GameAds* me = self.Get();
                                   if (!me) return;
                                   // Set before the error checks, so it means that an answer has
                                   // come, not that there is an ad. Code waiting on
                                   // IsInterstitialOpenLoaded can go on after a failure;
                                   // IsInterstitialOpenAvaiable tells whether there is something
                                   // to show.
                                   me->_interstitialOpenLoaded = true;
                                   if (error) {
                                     Log::Warning("interstitial-open ad failed to load an ad with error : " +
                                                  error->ToString());
                                     return;
                                   }
                                   if (!ad) {
                                     Log::Warning("interstitial-open ad failed to load an ad no ad in the answer");
                                     return;
                                   }
                                   Log::Info("Interstitial open ad loaded with response : " + ad->ResponseInfo());
                                   me->_interstitialOpenAd = ad;
                                 });
                               });
}

// Does not consult the pacing interval, unlike ShowInterstitialAd; only the switch and a ready ad
// matter.
void GameAds::ShowInterstitialOpenAd() {
  GameAds* a = Get();
  if (!a || !IsInterstitialOpenAvaiable()) return;
  Log::Info("Showing interstitial open ad.");
  a->_justShowInterAd = true;
  a->_interstitialOpenAd->Show();
}

bool GameAds::IsInterstitialOpenLoaded() { return Get() && Get()->_interstitialOpenLoaded; }

bool GameAds::IsInterstitialOpenAvaiable() {
  GameAds* a = Get();
  return a && AdsEnabled() && a->_interstitialOpenAd && a->_interstitialOpenAd->CanShowAd();
}

// ---- App-open ----

void GameAds::LoadAppOpenAd() {
  GameAds* a = Get();
  if (!a || !a->provider_) return;
  if (a->_appOpenAd) {
    a->_appOpenAd->Destroy();
    a->_appOpenAd.reset();
  }
  // Unlike _interstitialOpenLoaded, this flag drops with every new request and rises only when an
  // ad really arrives.
  a->_appOpenLoaded = false;
  Log::Info("Loading the app open ad.");
  Engine::Ref<GameAds> self(a);
  a->provider_->LoadFullScreen(
      FullScreenKind::AppOpen, a->_adOpenId, a->Request(),
      [self](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
        MainThreadDispatcher::Enqueue([self, ad, error] {
          GameAds* me = self.Get();
          if (!me) return;
          if (error) {
            Log::Warning("App open ad failed to load an ad with error : " + error->ToString());
            return;
          }
          if (!ad) {
            Log::Warning("App open ad failed to load an ad 0 : no ad in the answer");
            return;
          }
          Log::Info("App open ad loaded with response : " + ad->ResponseInfo());
          me->_appOpenAd = ad;
          me->_appOpenLoaded = true;
          // Counted from the handling of the answer: an ad that arrives at 100 seconds is usable
          // until 14500, as the lifetime is 4 * 3600 = 14400. After that IsOpenAdAvailable refuses
          // it even if the provider would still show it.
          me->_expireTimeAppOpen = Now() + kAppOpenLifetime;
          ad->OnAdFullScreenContentClosed = me->OnMain([](GameAds& m) {
            Log::Info("App open ad full screen content closed.");
            // The callback is moved out and the field cleared before the call, so it runs once,
            // and a callback that calls ShowAppOpenAd again can store a new one without having it
            // wiped here.
            auto callback = std::move(m.onAppOpenCallback);
            m.onAppOpenCallback = nullptr;
            LoadAppOpenAd();
            ResetTimeInterAd();
            if (callback) callback(true);
          });
          ad->OnAdFullScreenContentFailed = [self](const AdError& e) {
            MainThreadDispatcher::Enqueue([self, e] {
              GameAds* m = self.Get();
              if (!m) return;
              Log::Warning("App open ad failed to open full screen content with error : " + e.ToString());
              auto callback = std::move(m->onAppOpenCallback);
              m->onAppOpenCallback = nullptr;
              LoadAppOpenAd();
              ResetTimeInterAd();
              if (callback) callback(false);
            });
          };
        });
      });
}

// The callback gets true once the ad is closed and false if it could not be shown. When no usable
// ad is at hand, false comes before this method returns, and a new load replaces the missing or
// expired ad.
void GameAds::ShowAppOpenAd(std::function<void(bool)> callback) {
  GameAds* a = Get();
  if (!a) {
    if (callback) callback(false);
    return;
  }
  Log::Info("Showing app open ad.");
  a->onAppOpenCallback = std::move(callback);
  if (!AdsEnabled() || !IsOpenAdAvailable()) {
    auto cb = std::move(a->onAppOpenCallback);
    a->onAppOpenCallback = nullptr;
    LoadAppOpenAd();
    if (cb) cb(false);
    return;
  }
  a->_appOpenAd->Show();
}

bool GameAds::IsOpenAdAvailable() {
  GameAds* a = Get();
  return a && a->_appOpenAd && a->_appOpenAd->CanShowAd() && Now() < a->_expireTimeAppOpen;
}

bool GameAds::IsOpenAdLoaded() { return Get() && Get()->_appOpenLoaded; }

// Only a return to the foreground can show an ad. If the game has just shown an interstitial, that
// return uses up the flag and shows nothing; the one after it may show an app-open ad again.
// Availability is tested here first, so a resume without a ready ad does not start a load through
// ShowAppOpenAd.
void GameAds::OnApplicationPause(bool paused) {
  if (ads.Get() != this) return;
  Log::Info(std::string("App State changed to : ") + (paused ? "Background" : "Foreground"));
  if (paused) return;
  if (isSkipOpenAdAfterIntersAd && _justShowInterAd) {
    _justShowInterAd = false;
    return;
  }
  if (AdsEnabled() && IsOpenAdAvailable()) ShowAppOpenAd(nullptr);
}

// ---- Banner ----

void GameAds::CreateBannerView() {
  GameAds* a = Get();
  if (!a || !a->provider_) return;
  Log::Info("Creating banner view ");
  // The old view must be destroyed before its pointer is replaced, or the provider would never get
  // the Destroy call for it.
  if (a->_bannerView) DestroyBannerView();
  a->_bannerView = a->provider_->CreateBanner(a->_adBannerId);
  BannerView& b = *a->_bannerView;
  // The banner handlers capture nothing of the service, so they stay valid if it goes away while
  // the provider still answers.
  b.OnBannerAdLoaded = [](const std::string& response) {
    MainThreadDispatcher::Enqueue([response] { Log::Info("Banner view loaded an ad with response : " + response); });
  };
  b.OnBannerAdLoadFailed = [](const AdError& e) {
    MainThreadDispatcher::Enqueue(
        [e] { Log::Warning("Banner view failed to load an ad with error : " + e.ToString()); });
  };
  b.OnAdPaid = [](long long value, const std::string& currency) {
    MainThreadDispatcher::Enqueue([value, currency] { Log::Infof("Banner view paid {0} {1}.", value, currency); });
  };
  b.OnAdImpressionRecorded = [] { MainThreadDispatcher::Enqueue([] { Log::Info("Banner view recorded an impression."); }); };
  b.OnAdClicked = [] {
    MainThreadDispatcher::Enqueue([] {
      Log::Info("Banner view was clicked.");
      // A click restarts the interstitial interval; the static call looks up the instance itself
      // and does nothing if it is gone.
      ResetTimeInterAd();
    });
  };
  b.OnAdFullScreenContentOpened = [] {
    MainThreadDispatcher::Enqueue([] { Log::Info("Banner view full screen content opened."); });
  };
  b.OnAdFullScreenContentClosed = [] {
    MainThreadDispatcher::Enqueue([] { Log::Info("Banner view full screen content closed."); });
  };
}

void GameAds::DestroyBannerView() {
  GameAds* a = Get();
  if (!a || !a->_bannerView) return;
  Log::Info("Destroying banner view.");
  a->_bannerView->Destroy();
  a->_bannerView.reset();
}

// Creates the view on demand; with a view already there, the new ad is requested into that same
// view.
void GameAds::LoadBanner() {
  GameAds* a = Get();
  if (!a || !a->provider_) return;
  if (!a->_bannerView) CreateBannerView();
  Log::Info("Loading banner ad.");
  a->_bannerView->LoadAd(a->Request());
}

void GameAds::ShowBanner() {
  GameAds* a = Get();
  if (!a || !a->provider_ || !AdsEnabled()) return;
  // A missing view is created and its ad requested first, and Show follows at once without waiting
  // for the load to finish. A view that was only hidden is shown again without a new request.
  if (!a->_bannerView) LoadBanner();
  Log::Info("Showing banner view.");
  a->_bannerView->Show();
}

void GameAds::HideBanner() {
  GameAds* a = Get();
  if (!a || !a->_bannerView) return;
  Log::Info("Hiding banner view.");
  a->_bannerView->Hide();
}

// ---- Native ----

void GameAds::ShowNativeBanner(bool /*createNew*/) {
  GameAds* a = Get();
  if (!a) return;
  // A fresh budget of retries; without this, a run that had used them all up would get none after
  // a new failure.
  a->countLoadFailed = 0;
  if (a->_nativeBannerAd) {
    a->_nativeBannerAd->Destroy();
    a->_nativeBannerAd.reset();
  }
  LoadNativeBanner();
}

void GameAds::LoadNativeBanner() {
  GameAds* a = Get();
  // Retries come through here too, so turning the switch off between two attempts ends the series.
  if (!a || !a->provider_ || !AdsEnabled()) return;
  Log::Info("LoadNativeBanner ");
  Engine::Ref<GameAds> self(a);
  NativeAdHandlers h;
  h.loaded = [self](std::shared_ptr<NativeAd> ad) {
    MainThreadDispatcher::Enqueue([self, ad] {
      GameAds* me = self.Get();
      if (!me) return;
      me->countLoadFailed = 0;
      Log::Info("Native ad loaded.");
      // Stored before the listener is told, so a listener that looks at the service already finds
      // the new ad.
      me->_nativeBannerAd = ad;
      if (me->OnLoadNativeBannerAd) me->OnLoadNativeBannerAd(ad);
    });
  };
  h.failed = [self](const AdError& e) {
    MainThreadDispatcher::Enqueue([self, e] {
      GameAds* me = self.Get();
      if (!me) return;
      Log::Info("Native ad failed to load: " + std::to_string(e.code) + " : " + e.message);
      me->countLoadFailed += 1;
      me->CancelInvoke("LoadNativeBanner");
      // The first failure makes the count 1 and retries after 3 seconds; the fifth still retries,
      // the sixth makes it 6 and stops. That is at most six attempts in a row. Cancelling first
      // keeps a single retry pending when several failures arrive close together.
      if (me->countLoadFailed <= kNativeRetries) me->Invoke("LoadNativeBanner", kNativeRetryDelay, [] { LoadNativeBanner(); });
    });
  };
  // A click asks for another ad through LoadNativeBanner, not ShowNativeBanner, so the current one
  // stays in place until its successor arrives and the failure count is kept.
  h.clicked = [self] {
    MainThreadDispatcher::Enqueue([self] {
      if (!self) return;
      Log::Info("[AdsController] Native ads clicked!!");
      LoadNativeBanner();
      ResetTimeInterAd();
    });
  };
  h.opening = [] { MainThreadDispatcher::Enqueue([] { Log::Info("AdLoader_OnNativeAdOpening"); }); };
  h.impression = [] { MainThreadDispatcher::Enqueue([] { Log::Info("[AdsController] Native ads impression!!!!"); }); };
  a->provider_->LoadNative(a->_adNativeBannerId, a->Request(), std::move(h));
}

ORVIK_REGISTER_COMPONENT(GameAds)

}  // namespace Orvik::Controller
