// Interstitials. Plain ones are shown as soon as they have loaded (waiting in
// game time) and reload their unit when closed. Preloaded ones are armed by a
// request (`check`), consumed by the next show, and appear behind one second
// of loading overlay (waiting in real time, so a stopped game still sees them).
//
// Each wait holds the ad it was started for: a newer request for the unit
// makes a new ad, and the old wait never shows it. A wait whose ad was
// destroyed ends, since that ad can never load.
#include "ads-and-services/ads_plugin.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/ui.hpp"

using nl::log::info;
using Interstitials = std::map<std::string, AdsPlugin::Registered<nl::ads::InterstitialAd>>;

namespace {

/// Log the registered ad's state; drop it unless loaded. True when it stays.
bool keep_if_loaded(Interstitials& dict, const std::string& unit) {
  auto it = dict.find(unit);
  if (it == dict.end()) return false;
  bool loaded = it->second.ad->is_loaded();
  info(std::string("requestInterstitialAd(): isLoaded ") + AdsPlugin::bool_text(loaded));
  if (loaded) return true;
  it->second.ad->destroy();
  dict.erase(it);
  return false;
}

std::shared_ptr<nl::ads::InterstitialAd> registered(Interstitials& dict, const std::string& unit) {
  auto it = dict.find(unit);
  return it == dict.end() ? nullptr : it->second.ad;
}

}  // namespace

AdsPlugin::Registered<nl::ads::InterstitialAd> AdsPlugin::create_interstitial(const std::string& unit, bool preloaded) {
  Registered<nl::ads::InterstitialAd> r{nl::ads::InterstitialAd::create(unit), {}};
  nl::ads::InterstitialAd& ad = *r.ad;
  r.handlers.push_back(ad.on_loaded.subscribe([] { info("HandleInterstitialLoaded event received"); }));
  r.handlers.push_back(ad.on_failed_to_load.subscribe([](const nl::ads::AdError& e) {
    info("HandleInterstitialFailedToLoad event received with message: " + e.message);
  }));
  r.handlers.push_back(ad.on_opening.subscribe([] { info("HandleInterstitialOpened event received"); }));
  if (preloaded) {
    r.handlers.push_back(ad.on_closed.subscribe([] { info("HandleInterstitialClosed event received"); }));
  } else {
    r.handlers.push_back(ad.on_closed.subscribe([] {
      // The next one loads in the background.
      if (AdsPlugin* p = Instance()) p->requestInterstitialAd(p->_tempid);
      info("HandleInterstitialClosed event received");
    }));
  }
  r.handlers.push_back(ad.on_left_application.subscribe([] { info("HandleInterstitialLeftApplication event received"); }));
  return r;
}

// Plain ----------------------------------------------------------------------------

void AdsPlugin::requestInterstitialAd(const std::string& adUnitId) {
  if (!ads_switched_on()) return;
  if (keep_if_loaded(_interstitialPluginsDict, adUnitId)) return;
  info("requestInterstitialAd(): with AdUnit: " + adUnitId);
  auto r = create_interstitial(adUnitId, false);
  info("createInterstitialAd() with adUnit: " + adUnitId);
  r.ad->load(CreateAdRequest());
  _interstitialPluginsDict.insert_or_assign(adUnitId, std::move(r));
}

void AdsPlugin::showInterstitialAd(const std::string& adUnitId) {
  if (!ads_switched_on()) return;
  auto ad = registered(_interstitialPluginsDict, adUnitId);
  if (!ad) return;
  if (ad->is_loaded()) {
    _tempid = adUnitId;
    ad->show();
    return;
  }
  info("Interstitial video ad is not ready yet");
  start(waitAdToLoad(ad, adUnitId));
}

nl::Routine AdsPlugin::waitAdToLoad(std::shared_ptr<nl::ads::InterstitialAd> ad, std::string adUnitId) {
  while (!ad->destroyed()) {
    co_await nl::seconds(0.1);
    if (ad->is_loaded()) {
      _tempid = adUnitId;
      ad->show();
      co_return;
    }
  }
}

void AdsPlugin::destroyInterstitialAd(const std::string& adUnitId) {
  auto it = _interstitialPluginsDict.find(adUnitId);
  if (it == _interstitialPluginsDict.end()) return;
  it->second.ad->destroy();
  _interstitialPluginsDict.erase(it);
}

// Preloaded --------------------------------------------------------------------------

void AdsPlugin::requestInterstitialPreLoadAd(const std::string& adUnitId) {
  if (check) return;
  check = true;
  if (!ads_switched_on()) return;
  if (keep_if_loaded(_interstitialPluginsDict1, adUnitId)) return;
  info("requestInterstitialAd(): with AdUnit: " + adUnitId);
  auto r = create_interstitial(adUnitId, true);
  info("createInterstitialAd() with adUnit: " + adUnitId);
  r.ad->load(CreateAdRequest());
  _interstitialPluginsDict1.insert_or_assign(adUnitId, std::move(r));
}

void AdsPlugin::showInterstitialPreLoadAd(const std::string& adUnitId) {
  if (!check) return;
  check = false;
  if (!ads_switched_on()) return;
  auto ad = registered(_interstitialPluginsDict1, adUnitId);
  if (!ad) return;
  if (ad->is_loaded()) {
    start(waitAdShow(ad));
    return;
  }
  info("Interstitial video ad is not ready yet");
  start(waitAdPreLoadToLoad(ad));
}

nl::Routine AdsPlugin::waitAdPreLoadToLoad(std::shared_ptr<nl::ads::InterstitialAd> ad) {
  while (!ad->destroyed()) {
    co_await nl::real_seconds(0.1);
    if (ad->is_loaded()) {
      start(waitAdShow(ad));
      co_return;
    }
  }
}

nl::Routine AdsPlugin::waitAdShow(std::shared_ptr<nl::ads::InterstitialAd> ad) {
  nl::SceneObject* loader = Loader.get();
  if (loader) {
    nl::log::error(loader->name + "   Name iss ");
    if (auto* image = loader->get_component<nl::Image>()) image->set_enabled(true);
    if (auto* first = loader->child(0)) first->set_active(true);
  }
  co_await nl::real_seconds(1);
  if ((loader = Loader.get())) {
    if (auto* image = loader->get_component<nl::Image>()) image->set_enabled(false);
    if (auto* first = loader->child(0)) first->set_active(false);
  }
  ad->show();
}

void AdsPlugin::destroyPreLoadInterstitialAd(const std::string& adUnitId) {
  auto it = _interstitialPluginsDict1.find(adUnitId);
  if (it == _interstitialPluginsDict1.end()) return;
  it->second.ad->destroy();
  _interstitialPluginsDict1.erase(it);
}
