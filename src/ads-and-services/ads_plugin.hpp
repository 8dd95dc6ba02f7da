#pragma once
// The game's ad service over the ad network: one persistent object, reached
// through Instance(), that keeps a banner per ad unit, plain and preloaded
// interstitials per unit, and the shared rewarded video. Banners and
// interstitials obey the master switch "RemoteConfigCheck" (1 = on); the
// rewarded video and the destroy operations do not look at it.
//
//   ads_plugin.cpp                 life cycle, initialization, requests, rewarded video
//   ads_plugin_banners.cpp         banners
//   ads_plugin_interstitials.cpp   plain and preloaded interstitials and their waits
//   ads_plugin_registration.cpp    the field and operation table
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/events.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class AdsPlugin : public nl::Behaviour {
 public:
  using HideAllAdsDelegate = nl::Event<>;

  /// An ad of a registry with the subscriptions of its handlers, which go with it.
  template <class Ad>
  struct Registered {
    std::shared_ptr<Ad> ad;
    std::vector<nl::Subscription> handlers;
  };

  static nl::Ref<AdsPlugin> _instance;
  static std::map<std::string, Registered<nl::ads::BannerView>> _bannerPluginsDict;
  static std::map<std::string, Registered<nl::ads::InterstitialAd>> _interstitialPluginsDict;
  static std::map<std::string, Registered<nl::ads::InterstitialAd>> _interstitialPluginsDict1;
  /// Banner placements subscribe while active (hide every banner / show them again).
  static HideAllAdsDelegate HideAllAds;
  static HideAllAdsDelegate ShowAllAds;

  /// The service; when none is registered, the first one in the loaded scene
  /// is registered and kept across loads. Never creates one: may be nullptr.
  static AdsPlugin* Instance();

  /// The network's rewarded video, taken at initialization (nullptr before).
  nl::ads::RewardedVideo* rewardedAd = nullptr;
  /// The loading overlay: its image and its first child.
  nl::Ref<nl::SceneObject> Loader;
  /// Raised once per rewarded video watched to its reward.
  nl::Event<> onCompleteRewardedVideo;
  /// The unit of the plain interstitial shown last.
  std::string _tempid;
  /// Armed by a preloaded request, consumed by the next preloaded show.
  bool check = false;

  void on_create() override;

  // Life cycle
  void initiliazePlugin(bool userConsent);
  /// The request every load uses: the test devices, the keyword "game" and
  /// "npa" (non-personalised ads) "1" unless the player consented.
  static nl::ads::AdRequest CreateAdRequest();

  // Banners
  void requestBannerAd(const std::string& adUnitId, nl::ads::AdSize adSize, nl::ads::AdPosition position);
  void requestBannerAd();
  void requestExtraBigBannerAdLeft();
  void requestExtraBigBannerAdRight();
  void requestExtraBigBannerAdLeftWithID(const std::string& ID);
  void requestExtraBigBannerAdRightWithID(const std::string& ID);
  void requestGameBanner(const std::string& ID);
  void showBannerAd(const std::string& adUnitId);
  void showBannerAd();
  void hideBannerAd(const std::string& adUnitId);
  void hideBannerAd();
  void showExtraBigBannerAdLeft();
  void hideExtraBigBannerAdLeft();
  void showExtraBigBannerAdRight();
  void hideExtraBigBannerAdRight();
  void showExtraBigBannerAdLeftWithID(const std::string& ID);
  void hideExtraBigBannerAdLeftWithID(const std::string& ID);
  void showExtraBigBannerAdRightWithID(const std::string& ID);
  void hideExtraBigBannerAdRightWithID(const std::string& ID);
  void showGameBanner(const std::string& ID);
  void hideGameBanner(const std::string& ID);
  void destroyBannerAd(const std::string& adUnitId);
  void destroyBannerAd();
  // Kept for callers; they do nothing.
  void showBigBannerAd() {}
  void hideBigBannerAd() {}
  void requestBigBannerAd() {}
  void requestRectangleAd(std::int32_t /*position*/) {}
  void showRectangleAd() {}
  void hideRectangleAd() {}
  void destroyRectangleAd() {}

  // Interstitials
  void requestInterstitialAd(const std::string& adUnitId);
  void showInterstitialAd(const std::string& adUnitId);
  void destroyInterstitialAd(const std::string& adUnitId);
  void requestInterstitialPreLoadAd(const std::string& adUnitId);
  void showInterstitialPreLoadAd(const std::string& adUnitId);
  void destroyPreLoadInterstitialAd(const std::string& adUnitId);

  // Rewarded video
  void requestRewardedVideo(const std::string& adUnitID);
  void showRewardedVideo();
  bool rewardedAvailable() const;

  void hideAllAds();
  void showAllAds();

  /// Shows a plain interstitial once it has loaded (0.1 s steps of game time).
  nl::Routine waitAdToLoad(std::shared_ptr<nl::ads::InterstitialAd> ad, std::string adUnitId);
  /// Shows a preloaded interstitial once it has loaded (0.1 s steps of real time).
  nl::Routine waitAdPreLoadToLoad(std::shared_ptr<nl::ads::InterstitialAd> ad);
  /// One second of loading overlay, then the interstitial.
  nl::Routine waitAdShow(std::shared_ptr<nl::ads::InterstitialAd> ad);

  /// "RemoteConfigCheck" is 1: banners and interstitials are on.
  static bool ads_switched_on();
  /// "True" or "False", as the log lines write a bool.
  static const char* bool_text(bool b) { return b ? "True" : "False"; }

 private:
  void attach_rewarded_handlers();
  static Registered<nl::ads::InterstitialAd> create_interstitial(const std::string& unit, bool preloaded);
  std::vector<nl::Subscription> rewarded_handlers_;
  bool rewarded_handlers_attached_ = false;
};
