/*
 * Passes the menu's ad calls to the AdsPlugin instance, which is fetched anew on each call. Calls
 * that name an ad unit load the mediation settings before reading its id. Each show follows its
 * request directly, with no wait for loading, and a reward comes back through the subscription
 * instead of a return value.
 */
#include "menus/menu_ads.hpp"

#include <utility>

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"

namespace menus::ads {

void request_and_show_default_banner() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestBannerAd();
    ads->showBannerAd();
  }
}

void request_default_banner() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->requestBannerAd();
}

void show_big_banner() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->showBigBannerAd();
}

void interstitial(Placement p) {
  AdsPlugin* ads = AdsPlugin::Instance();
  if (!ads) return;
  MediationSettings::ensure_loaded();
  const std::string& unit =
      p == Placement::Selection ? MediationSettings::interOnSelectionAdUnitId : MediationSettings::interOnModeSelection;
  ads->requestInterstitialPreLoadAd(unit);
  ads->showInterstitialPreLoadAd(unit);
}

void rewarded_video() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    MediationSettings::ensure_loaded();
    ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
    ads->showRewardedVideo();
  }
}

nl::Subscription on_rewarded_video_complete(const nl::Lifetime& owner, std::function<void()> handler) {
  AdsPlugin* ads = AdsPlugin::Instance();
  // The caller can store the empty subscription like a real one, but its handler will not run,
  // even if a service appears later.
  if (!ads) return {};
  return ads->onCompleteRewardedVideo.subscribe(owner, std::move(handler));
}

}  // namespace menus::ads
