/*
 * Answers ad requests out of a deck of gameplay tips. The provider picks the next card and gives a
 * copy of it to a full-screen or native ad object, then runs the caller's callback before the load
 * call returns. A full-screen ad builds its card from a template only when shown, while a native
 * ad draws nothing itself and hooks its click handlers onto a button the caller registers. The
 * banner works differently: it keeps a reference to the provider and walks the deck with its own
 * counter, so banner loads do not use up cards.
 */
#include "services/HouseAdsProvider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace Orvik::Controller {

using Engine::GameObject;

std::unique_ptr<AdsProvider> CreateDefaultAdsProvider() { return std::make_unique<HouseAdsProvider>(); }

namespace {

// A missing root, path or component all give null, so a template without one of the expected parts
// loses only that part and the card still opens.
template <typename T>
T* Part(GameObject* root, const char* path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return o ? o->GetComponent<T>() : nullptr;
}

// A full-screen card. Shown once: closing it ends it, as a shown ad ends on a phone.
class HouseCardAd : public FullScreenAd {
 public:
  HouseCardAd(HouseCard card, FullScreenKind kind) : card_(std::move(card)), kind_(kind) {}
  // Takes the card off the screen without the closed callback, so no listener is called from
  // inside the destructor.
  ~HouseCardAd() override { Close(false); }

  // A failed build leaves shown_ false, so the same ad can be tried again; once a card has opened
  // this stays false for good.
  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  std::string ResponseInfo() const override {
    return std::string("house ") + (kind_ == FullScreenKind::AppOpen ? "app-open" : "interstitial") + " card \"" +
           card_.headline + "\"";
  }
  void Destroy() override {
    Close(false);
    destroyed_ = true;
  }

  void Show() override {
    if (!CanShowAd()) {
      // The destroyed state is tested first, so an ad that was shown and then destroyed reports
      // the destruction.
      Fail(destroyed_ ? "The ad was destroyed." : "The ad has already been shown.");
      return;
    }
    std::string error;
    GameObject* root =
        Engine::Templates::TryInstantiate(HouseAdsProvider::kCardTemplate, nullptr, nullptr, nullptr, error);
    if (!root) {
      Fail(std::string("The card could not be built: ") + error);
      return;
    }
    // The card has to outlast a scene change, since the ad still holds it and its buttons are what
    // end it.
    Engine::World::DontDestroyOnLoad(root);
    card_object_ = root;
    // Set only after the build succeeded, and before the opened callback, so a listener that calls
    // Show again gets the failure and not a second card.
    shown_ = true;
    if (auto* t = Part<Engine::UiText>(root, "Card/Panel/Headline")) t->text = card_.headline;
    if (auto* t = Part<Engine::UiText>(root, "Card/Panel/Body")) t->text = card_.body;
    if (auto* t = Part<Engine::UiText>(root, "Card/Panel/Kind"))
      t->text = kind_ == FullScreenKind::AppOpen ? "WELCOME BACK" : "TIP";
    if (auto* p = Part<Engine::UiPanel>(root, "Card/Panel/Stripe")) p->color = card_.accent;
    // Both buttons end the card in the same way; the action button differs only in taking its
    // label and colour from the card.
    for (const char* button : {"Card/Panel/ButtonHouseClose", "Card/Panel/ButtonHouseAction"}) {
      if (auto* b = Part<Engine::UiButton>(root, button)) {
        if (std::string(button) == "Card/Panel/ButtonHouseAction") {
          b->label = card_.callToAction;
          b->color = card_.accent;
        }
        // The handler holds a plain pointer to this ad, which is why the destructor has to take
        // the card down as well.
        b->onClick.Subscribe([this] { Close(true); });
      }
    }
    // Runs last, when the texts are filled in and the buttons connected.
    if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
  }

 private:
  void Fail(const std::string& message) {
    // Show failures carry code 1, which keeps them apart from the kNoFill code 3 of an empty deck.
    if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{1, message});
  }
  void Close(bool notify) {
    // The reference is emptied before anything else happens. A second click, or a listener that
    // calls Destroy from the closed callback, then finds no object and returns, so the callback
    // runs at most once per card.
    GameObject* o = card_object_.Get();
    card_object_.Reset();
    if (!o) return;
    Engine::World::Destroy(o);
    if (notify && OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
  }

  HouseCard card_;
  FullScreenKind kind_;
  Engine::Ref<GameObject> card_object_;
  bool shown_ = false;
  bool destroyed_ = false;
};

// A native ad made from one card. It supplies texts and reports clicks; the caller owns the layout
// and the button.
class HouseNativeAd : public NativeAd {
 public:
  HouseNativeAd(HouseCard card, NativeAdHandlers handlers) : card_(std::move(card)), handlers_(std::move(handlers)) {}
  ~HouseNativeAd() override { Destroy(); }

  std::string GetHeadlineText() const override { return card_.headline; }
  std::string GetBodyText() const override { return card_.body; }
  std::string GetCallToActionText() const override { return card_.callToAction; }
  std::string GetAdvertiserText() const override { return HouseAdsProvider::kAdvertiser; }
  // InGameNativeBannerAd divides the rating by 5, so 5.0 fills its star bar completely.
  double GetStarRating() const override { return 5.0; }
  // An empty path makes InGameNativeBannerAd fall back to its iconDefault picture.
  std::string GetIconPicture() const override { return {}; }
  std::string GetAdChoicesLogoPicture() const override { return {}; }

  // Without a button on the object it returns false and leaves an earlier registration in place.
  bool RegisterIconImageGameObject(GameObject* object) override {
    auto* button = object ? object->GetComponent<Engine::UiButton>() : nullptr;
    if (!button) return false;
    // Drops the earlier subscription first; registering the same button twice would otherwise
    // report every click twice.
    Unregister();
    icon_ = button;
    token_ = button->onClick.Subscribe([this] {
      if (handlers_.clicked) handlers_.clicked();
      if (handlers_.opening) handlers_.opening();
    });
    // The panel is on screen the moment it registers its icon.
    if (!impressed_ && handlers_.impression) handlers_.impression();
    // Stays true for the life of the ad, so moving it to another button does not count a second
    // impression.
    impressed_ = true;
    return true;
  }
  void Destroy() override { Unregister(); }

 private:
  // Can be called repeatedly: after the first call icon_ is empty and there is nothing left to
  // unsubscribe. The token belongs to the button in icon_, so the two are cleared together.
  void Unregister() {
    if (Engine::UiButton* b = icon_.Get()) b->onClick.Unsubscribe(token_);
    icon_.Reset();
    token_ = 0;
  }
  HouseCard card_;
  NativeAdHandlers handlers_;
  Engine::Ref<Engine::UiButton> icon_;
  Engine::EventToken token_ = 0;
  bool impressed_ = false;
};

// A strip across the bottom of the screen with one line of the deck.
class HouseBanner : public BannerView {
 public:
  // The provider is held by reference and must outlive the banner.
  explicit HouseBanner(HouseAdsProvider& provider) : provider_(provider) {}
  ~HouseBanner() override { Destroy(); }

  void LoadAd(const AdRequest&) override {
    // This check also guards the modulo below, which would divide by zero on an empty deck.
    if (provider_.deck().empty()) {
      if (OnBannerAdLoadFailed) OnBannerAdLoadFailed(AdError{HouseAdsProvider::kNoFill, "No fill."});
      return;
    }
    // Walks the deck in a circle: with seven cards, loads 0 to 6 take each card in turn and load 7
    // gives 7 % 7 = 0, the first again.
    line_ = provider_.deck()[index_++ % provider_.deck().size()].headline;
    // Before the first Show there is no strip and Text() gives null; Build then picks the text up
    // from line_.
    if (auto* t = Text()) t->text = line_;
    if (OnBannerAdLoaded) OnBannerAdLoaded("house banner \"" + line_ + "\"");
  }
  void Show() override {
    // Nothing has been loaded yet, so there is no text to show.
    if (line_.empty()) return;
    if (!strip_) Build();
    if (GameObject* o = strip_.Get()) {
      const bool wasShown = o->activeSelf();
      o->SetActive(true);
      // Calling Show while the strip is already visible records no further impression.
      if (!wasShown && OnAdImpressionRecorded) OnAdImpressionRecorded();
    }
  }
  void Hide() override {
    // The strip is kept, so the next Show only has to switch it on again.
    if (GameObject* o = strip_.Get()) o->SetActive(false);
  }
  void Destroy() override {
    if (GameObject* o = strip_.Get()) Engine::World::Destroy(o);
    // line_ survives, so a Show after Destroy builds a new strip with the last loaded text.
    strip_.Reset();
  }

 private:
  Engine::UiText* Text() const { return Part<Engine::UiText>(strip_.Get(), "Canvas/Strip/Text"); }
  void Build() {
    GameObject* root = GameObject::Create("HouseBanner");
    Engine::World::DontDestroyOnLoad(root);
    root->AddComponent<Engine::UiCanvas>()->sortingOrder = 900;
    GameObject* canvas = GameObject::Create("Canvas", root);
    (void)canvas;
    GameObject* strip = GameObject::Create("Strip", canvas);
    // The background is itself a button, which makes the whole strip clickable.
    auto* panel = strip->AddComponent<Engine::UiButton>();
    // Anchored to both bottom corners with no extra width, the strip spans its canvas and stands
    // 110 units high.
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0};
    panel->pivot = {0.5f, 0};
    panel->sizeDelta = {0, 110};
    panel->color = Engine::Color(0.10f, 0.12f, 0.20f, 0.96f);
    panel->onClick.Subscribe([this] {
      if (OnAdClicked) OnAdClicked();
    });
    GameObject* text = GameObject::Create("Text", strip);
    auto* t = text->AddComponent<Engine::UiText>();
    t->anchorMin = {0, 0};
    t->anchorMax = {1, 1};
    t->sizeDelta = {0, 0};
    t->fontSize = 40;
    t->text = line_;
    strip_ = root;
  }

  HouseAdsProvider& provider_;
  Engine::Ref<GameObject> strip_;
  std::string line_;
  size_t index_ = 0;
};

}  // namespace

HouseAdsProvider::HouseAdsProvider() : deck_(DefaultDeck()) {}

std::vector<HouseCard> HouseAdsProvider::DefaultDeck() {
  using Engine::Color;
  const Color orange(0.98f, 0.55f, 0.16f, 1), blue(0.22f, 0.56f, 0.96f, 1), green(0.30f, 0.78f, 0.42f, 1),
      red(0.92f, 0.30f, 0.30f, 1), violet(0.62f, 0.42f, 0.95f, 1);
  return {
      {"Grab anything", "Put a finger on a doll or an item and drag: it follows on a spring. Let go to throw it.",
       "GOT IT", orange},
      {"Two fingers aim", "Hold a firearm with one finger and tap with a second: it fires where it points.",
       "GOT IT", red},
      {"Tap for actions", "A short tap on a doll, a blade or a gun opens its action bar: claim, attack, colour, size.",
       "GOT IT", blue},
      {"Push it deeper", "While you hold something, the depth slider moves it nearer or farther.", "GOT IT", green},
      {"Drive a doll", "Open a doll's action bar and press Control: the joystick walks it, the buttons strike.",
       "GOT IT", violet},
      {"Powers take taps", "Teleport ports want two taps, one for each end. Tornados and black holes want one.",
       "GOT IT", blue},
      {"Clean sweep", "The broom button clears the whole sandbox; the bin deletes just the next thing you tap.",
       "GOT IT", orange},
  };
}

// Full-screen and native loads share this counter, so they take turns through one deck. The
// pointer leads into deck_, and the callers copy the card into the ad at once.
const HouseCard* HouseAdsProvider::NextCard() {
  if (deck_.empty()) return nullptr;
  return &deck_[next_++ % deck_.size()];
}

void HouseAdsProvider::Initialize(std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

void HouseAdsProvider::LoadFullScreen(FullScreenKind kind, const std::string&, const AdRequest&, FullScreenLoaded done) {
  // The card is taken before done is checked, so a request without a callback still moves the deck
  // on.
  const HouseCard* card = NextCard();
  if (!done) return;
  if (!card) {
    done(nullptr, AdError{kNoFill, "No fill."});
    return;
  }
  done(std::make_shared<HouseCardAd>(*card, kind), std::nullopt);
}

void HouseAdsProvider::LoadNative(const std::string&, const AdRequest&, NativeAdHandlers handlers) {
  const HouseCard* card = NextCard();
  if (!card) {
    if (handlers.failed) handlers.failed(AdError{kNoFill, "No fill."});
    return;
  }
  // Copied out first, because the handlers are moved into the ad on the next line and may not be
  // read afterwards.
  auto loaded = handlers.loaded;
  auto ad = std::make_shared<HouseNativeAd>(*card, std::move(handlers));
  // The ad is held here only until the function returns; it lives on only if the callback keeps
  // the pointer.
  if (loaded) loaded(ad);
}

std::unique_ptr<BannerView> HouseAdsProvider::CreateBanner(const std::string&) {
  return std::make_unique<HouseBanner>(*this);
}

}  // namespace Orvik::Controller
