#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace Orvik::Controller {

// The mobile ads SDK as the game uses it: what GameAds asks of it and what it answers. A phone
// build plugs its SDK in behind this; the desktop build shows the game's own cards
// (HouseAdsProvider). Answers may come on any thread: GameAds moves them to the main thread.

struct AdError {
  int code = 0;
  std::string message;
  std::string ToString() const { return "Code " + std::to_string(code) + " : " + message; }
};

// What goes with every request.
struct AdRequest {
  bool nonPersonalized = false;  // the player did not agree to personalised ads
};

enum class FullScreenKind { Interstitial, AppOpen };

// A loaded interstitial or app-open ad.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  virtual std::string ResponseInfo() const = 0;

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

// A loaded native ad: its parts, which the game lays out itself.
class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual std::string GetHeadlineText() const = 0;
  virtual std::string GetBodyText() const = 0;
  virtual std::string GetCallToActionText() const = 0;
  virtual std::string GetAdvertiserText() const = 0;
  virtual double GetStarRating() const = 0;  // 0 when it has none
  // Pictures as sprite paths (empty when it has none).
  virtual std::string GetIconPicture() const = 0;
  virtual std::string GetAdChoicesLogoPicture() const = 0;
  // Makes `object` (a control) the ad's clickable icon; false when it cannot.
  virtual bool RegisterIconImageGameObject(Engine::GameObject* object) = 0;
  virtual void Destroy() = 0;
};

struct NativeAdHandlers {
  std::function<void(std::shared_ptr<NativeAd>)> loaded;
  std::function<void(const AdError&)> failed;
  std::function<void()> clicked;
  std::function<void()> opening;
  std::function<void()> impression;
};

// A bottom banner across the screen.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;

  std::function<void(const std::string& response)> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void(long long value, const std::string& currency)> OnAdPaid;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
};

using FullScreenLoaded = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

class AdsProvider {
 public:
  virtual ~AdsProvider() = default;
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual void LoadFullScreen(FullScreenKind kind, const std::string& unitId, const AdRequest& request,
                              FullScreenLoaded done) = 0;
  virtual void LoadNative(const std::string& unitId, const AdRequest& request, NativeAdHandlers handlers) = 0;
  virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unitId) = 0;
};

// The provider this build uses.
std::unique_ptr<AdsProvider> CreateDefaultAdsProvider();

}  // namespace Orvik::Controller
