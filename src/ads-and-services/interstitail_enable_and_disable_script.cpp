/*
 * Requests and then shows the interstitial with the same unit id each time the component is
 * enabled; without an ad service it does nothing.
 */
#include "ads-and-services/interstitail_enable_and_disable_script.hpp"

#include "ads-and-services/ads_plugin.hpp"
#include "ads-and-services/mediation_settings.hpp"
#include "platform/scene_data/reflect.hpp"

void InterstitailEnableAndDisableScript::on_enable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestInterstitialAd(MediationSettings::interOnModeSelection);
    ads->showInterstitialAd(MediationSettings::interOnModeSelection);
  }
}

NL_REGISTER_TYPE(InterstitailEnableAndDisableScript) {}
