// Banners: one view per ad unit, created and loaded by the first request for
// the unit and never reloaded by the service.
#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/engine/log.hpp"

using nl::ads::AdPosition;
using nl::ads::AdSize;
using nl::log::info;

// Builds the view, hooks up its events, starts the load and files it under the unit, where the
// show, hide and destroy calls look it up. With ads switched off nothing is created, so a later
// show of the unit finds no entry.
void AdsPlugin::requestBannerAd(const std::string& adUnitId, AdSize adSize, AdPosition position) {
  if (!ads_switched_on()) return;
  // The first request fixes size and position: asking for the same unit on the left and then on
  // the right leaves it on the left. A view whose load failed also keeps its entry, because the
  // failure handler only logs; destroyBannerAd clears the way for a new one.
  if (_bannerPluginsDict.count(adUnitId)) return;
  Registered<nl::ads::BannerView> r{nl::ads::BannerView::create(adUnitId, adSize, position), {}};
  nl::ads::BannerView& b = *r.ad;
  // Handlers are attached before load, so an event raised during the load call is not missed. The
  // subscriptions are kept in r beside the ad and move into the map with it.
  r.handlers.push_back(b.on_loaded.subscribe([] { info("HandleAdLoaded event received"); }));
  r.handlers.push_back(b.on_failed_to_load.subscribe([](const nl::ads::AdError& e) {
    info("HandleFailedToReceiveAd event received with message: " + e.message);
  }));
  r.handlers.push_back(b.on_opening.subscribe([] { info("HandleAdOpened event received"); }));
  r.handlers.push_back(b.on_closed.subscribe([] { info("HandleAdClosed event received"); }));
  r.handlers.push_back(b.on_left_application.subscribe([] { info("HandleAdLeftApplication event received"); }));
  b.load(CreateAdRequest());
  _bannerPluginsDict.emplace(adUnitId, std::move(r));
}

void AdsPlugin::requestBannerAd() {
  requestBannerAd(MediationSettings::bannerAdUnitId, MediationSettings::bannerSize, MediationSettings::bannerPosition);
}
void AdsPlugin::requestExtraBigBannerAdLeft() {
  requestBannerAd(MediationSettings::ExtraBigbannerLeftAdUnitId, MediationSettings::ExtraBigBannerSize,
                  MediationSettings::ExtraBannerPositionLeft);
}
// The right banner takes the small size, while requestExtraBigBannerAdLeft takes the full one;
// both WithID forms use the small size.
void AdsPlugin::requestExtraBigBannerAdRight() {
  requestBannerAd(MediationSettings::ExtraBigbannerRightAdUnitId, MediationSettings::ExtraBigBannerSizeSmall,
                  MediationSettings::ExtraBannerPositionright);
}
void AdsPlugin::requestExtraBigBannerAdLeftWithID(const std::string& ID) {
  requestBannerAd(ID, MediationSettings::ExtraBigBannerSizeSmall, MediationSettings::ExtraBannerPositionLeft);
}
void AdsPlugin::requestExtraBigBannerAdRightWithID(const std::string& ID) {
  requestBannerAd(ID, MediationSettings::ExtraBigBannerSizeSmall, MediationSettings::ExtraBannerPositionright);
}
// Only the size comes from the settings here; the position is fixed at the top left.
void AdsPlugin::requestGameBanner(const std::string& ID) {
  requestBannerAd(ID, MediationSettings::BannerGamePlay, AdPosition::TopLeft);
}

void AdsPlugin::showBannerAd(const std::string& adUnitId) {
  if (!ads_switched_on()) return;
  // A unit that was never requested is ignored, not created, so callers request first.
  if (auto it = _bannerPluginsDict.find(adUnitId); it != _bannerPluginsDict.end()) it->second.ad->show();
}

void AdsPlugin::hideBannerAd(const std::string& adUnitId) {
  // Logged before the switch is tested, so calls made with ads off still leave a trace.
  info("hideBanner called");
  if (!ads_switched_on()) return;
  if (auto it = _bannerPluginsDict.find(adUnitId); it != _bannerPluginsDict.end()) it->second.ad->hide();
}

// Does not test the ads switch, so a view made earlier can still be removed once ads are off.
void AdsPlugin::destroyBannerAd(const std::string& adUnitId) {
  auto it = _bannerPluginsDict.find(adUnitId);
  if (it == _bannerPluginsDict.end()) return;
  // The view is destroyed before the erase drops the map's hold on it and its subscriptions.
  it->second.ad->destroy();
  _bannerPluginsDict.erase(it);
}

void AdsPlugin::showBannerAd() { showBannerAd(MediationSettings::bannerAdUnitId); }
void AdsPlugin::hideBannerAd() { hideBannerAd(MediationSettings::bannerAdUnitId); }
void AdsPlugin::destroyBannerAd() { destroyBannerAd(MediationSettings::bannerAdUnitId); }
void AdsPlugin::showExtraBigBannerAdLeft() { showBannerAd(MediationSettings::ExtraBigbannerLeftAdUnitId); }
void AdsPlugin::hideExtraBigBannerAdLeft() { hideBannerAd(MediationSettings::ExtraBigbannerLeftAdUnitId); }
void AdsPlugin::showExtraBigBannerAdRight() { showBannerAd(MediationSettings::ExtraBigbannerRightAdUnitId); }
void AdsPlugin::hideExtraBigBannerAdRight() { hideBannerAd(MediationSettings::ExtraBigbannerRightAdUnitId); }
// The unit alone selects the view, so the left, right and game forms taking an ID are
// interchangeable for show and hide.
void AdsPlugin::showExtraBigBannerAdLeftWithID(const std::string& ID) { showBannerAd(ID); }
void AdsPlugin::hideExtraBigBannerAdLeftWithID(const std::string& ID) { hideBannerAd(ID); }
void AdsPlugin::showExtraBigBannerAdRightWithID(const std::string& ID) { showBannerAd(ID); }
void AdsPlugin::hideExtraBigBannerAdRightWithID(const std::string& ID) { hideBannerAd(ID); }
void AdsPlugin::showGameBanner(const std::string& ID) { showBannerAd(ID); }
void AdsPlugin::hideGameBanner(const std::string& ID) { hideBannerAd(ID); }
