/*
 * Each button plays the click sound, then either requests and shows a preloaded interstitial
 * through the ad service or opens a store page named in the configuration.
 */
#include "ads-and-services/cp.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "audio/sound_manager_script.hpp"
#include "platform/engine/log.hpp"
#include "platform/scene_data/loader.hpp"
#include "platform/scene_data/reflect.hpp"
#include "platform/services/services.hpp"

namespace {
void click() {
  if (auto* sm = SoundManager_Script::_instance.get()) sm->buttonClickSound();
}
void open_promo(const char* key) {
  click();
  std::string page = nl::config_string(key);
  // A missing page costs only a warning; the click has already sounded.
  if (page.empty()) nl::log::warnf("no store page configured at {}", key);
  else nl::services::open_url(page);
}
}  // namespace

void cp::ad() {
  click();
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestInterstitialPreLoadAd(MediationSettings::interOnModeSelection);
    ads->showInterstitialPreLoadAd(MediationSettings::interOnSelectionAdUnitId);
  }
}

void cp::ad1() {
  click();
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    // The request sets the service's check flag and the show clears it, so the pair must run in
    // this order. Pressing again while the ad is still loading replaces it, and the older wait
    // ends.
    ads->requestInterstitialPreLoadAd(MediationSettings::interOnSelectionAdUnitId);
    ads->showInterstitialPreLoadAd(MediationSettings::interOnSelectionAdUnitId);
  }
}

void cp::promoGame4() { open_promo("promo_pages.0"); }
void cp::promoGame5() { open_promo("promo_pages.1"); }
void cp::promoGame6() { open_promo("promo_pages.2"); }

NL_REGISTER_TYPE(cp) {
  t.op("ad", &cp::ad)
      .op("ad1", &cp::ad1)
      .op("promoGame4", &cp::promoGame4)
      .op("promoGame5", &cp::promoGame5)
      .op("promoGame6", &cp::promoGame6);
}
